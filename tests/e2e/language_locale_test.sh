#!/usr/bin/env bash
# Which language a run speaks on a Windows set to another language.  Wine
# takes the system language of each process from its Unix locale (LANG), so
# every case starts Setup.exe with its own LANG in the suite's prefix.  The
# locales are compiled once into a folder of the build tree and found through
# LOCPATH: no root needed, and the machine's own locales stay as they are.
# The second line of the silent error report names the language in use.
#
# Usage: language_locale_test.sh <Setup.exe> <translations folder> <locale folder>
# Needs the suite's WINEPREFIX and DISPLAY (scripts/wine-env.sh).
set -euo pipefail
setup_exe=$1
translations=$2
locales=$3
: "${WINEPREFIX:?run inside the test environment of scripts/wine-env.sh}"
export WINEDEBUG=-all

# --- locales ---------------------------------------------------------------

needed_locales=(en_US de_DE fr_FR zh_CN zh_TW sv_SE ja_JP)

make_locale() {  # <locale folder> <name>: compiled next to the others, then moved in whole
    local dir=$1 name=$2
    [ -f "$dir/$name.UTF-8/LC_CTYPE" ] && return 0
    rm -rf "$dir/.new-$name"
    localedef -i "$name" -f UTF-8 "$dir/.new-$name" >/dev/null 2>&1 || true
    if [ ! -f "$dir/.new-$name/LC_CTYPE" ]; then
        echo "cannot compile the locale $name (is the 'locales' package installed?)" >&2
        return 1
    fi
    rm -rf "${dir:?}/$name.UTF-8"
    mv "$dir/.new-$name" "$dir/$name.UTF-8"
}
export -f make_locale
mkdir -p "$locales"
printf '%s\n' "${needed_locales[@]}" | xargs -P 2 -I{} bash -c 'make_locale "$0" {}' "$locales"

# --- fonts -----------------------------------------------------------------

# A Chinese Windows has its system fonts; this Wine has none, so their names
# are offered as replacement names of a font the machine has.  The Japanese
# font stays missing on purpose: that language must give way to English.
chinese_fonts=($'\xe5\xae\x8b\xe4\xbd\x93' $'\xe6\x96\xb0\xe7\xb4\xb0\xe6\x98\x8e\xe9\xab\x94')  # 宋体, 新細明體
replacements='HKCU\Software\Wine\Fonts\Replacements'
wine_reg() { LOCPATH=$locales LANG=en_US.UTF-8 wine reg "$@" </dev/null >/dev/null 2>&1; }

work=$WINEPREFIX/drive_c/kvxlangtests-$$
cleanup() {
    for font in "${chinese_fonts[@]}"; do wine_reg delete "$replacements" /v "$font" /f || true; done
    [ -n "${KEEP_TEST_PACKAGES:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
for font in "${chinese_fonts[@]}"; do
    wine_reg add "$replacements" /v "$font" /t REG_SZ /d 'DejaVu Sans' /f
done

# --- packages --------------------------------------------------------------

crlf() { sed 's/$/\r/'; }
make_package() {  # <name> [definition text]: Setup.exe, and the definition when given
    mkdir -p "$work/$1"
    cp "$setup_exe" "$work/$1/Setup.exe"
    if [ $# -gt 1 ]; then
        printf '%s\n' "$2" | crlf >"$work/$1/KVXset.dat"
        : >"$work/$1/bp-kvxsetflag.dat"  # a loose definition needs the builder's flag file
        printf 'MZ' >"$work/$1/app.exe"  # the payload it names, checked before the first screen
    fi
}
# An upgrade-only package on a computer without the program: the run gets as
# far as the dispatch, well after the definition's language choice, and ends
# there with exit code 20 and the language's string 52 as the report's detail.
upgrade_definition() {  # [GUI lines]
    printf '<PROGRAMINFO>\nNAME:Language Probe\nVERSION:1.0\nTYPE:UPGRADEONLY\n</PROGRAMINFO>\n'
    [ $# -gt 0 ] && printf '<GUI>\n%s\n</GUI>\n' "$1"
    printf '<INSTALL>\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\n</INSTALL>\n'
}
make_package nodef
make_package upgrade "$(upgrade_definition)"
make_package french "$(upgrade_definition 'USELANGUAGE:FRENCH')"
make_package japanese "$(upgrade_definition 'USELANGUAGE:JAPANESE')"
make_package auto "$(upgrade_definition 'USELANGUAGE:auto')"

declare -A series_file=([ENGLISH]=01-english.txt [GERMAN]=06-german.txt [FRENCH]=05-french.txt
                        [SPANISH]=12-spanish.txt)
string_52() { sed -n 's/^52=//p' "$translations/${series_file[$1]}" | tr -d '\r'; }

# --- cases -----------------------------------------------------------------

failures=0
run_number=0
# check <locale> <package> <exit code> <language> <Setup.exe arguments...>
check() {
    local locale=$1 package=$2 want_exit=$3 want_language=$4
    shift 4
    run_number=$((run_number + 1))
    local temp="$work/$package/~temp$run_number"
    mkdir -p "$temp"
    # The definition is looked for in the current folder, as when a user
    # starts Setup.exe from its own folder.
    local folder="C:\\kvxlangtests-$$\\$package"
    local wtemp="$folder\\~temp$run_number"
    local exit_code=0
    LOCPATH=$locales LANG=$locale.UTF-8 timeout 120 \
        wine cmd /c "cd /d $folder&& set TMP=$wtemp&& set TEMP=$wtemp&& Setup.exe $*" \
        </dev/null >/dev/null 2>&1 || exit_code=$?

    local report=() line
    if [ -f "$temp/kvxreturnerror.dat" ]; then
        while IFS= read -r line; do report+=("${line%$'\r'}"); done \
            < <(iconv -f UTF-16 -t UTF-8 "$temp/kvxreturnerror.dat")
    fi
    local what="LANG=$locale $package $*"
    local problems=()
    [ "$exit_code" = "$want_exit" ] || problems+=("exit code $exit_code, wanted $want_exit")
    [ "${report[1]:-<no report>}" = "$want_language" ] ||
        problems+=("language '${report[1]:-<no report>}', wanted '$want_language'")
    if [ "$want_exit" = 20 ] && [ -n "${series_file[$want_language]:-}" ]; then
        local detail
        detail=$(string_52 "$want_language")
        [ "${report[3]:-}" = "$detail" ] || problems+=("detail '${report[3]:-}', wanted '$detail'")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok    $what -> $want_language"
    else
        echo "FAIL  $what: $(IFS=';'; echo "${problems[*]}")"
        failures=$((failures + 1))
    fi
}

# The Windows language chooses (0x0409, 0x0407, 0x040C, 0x0804, 0x0404, 0x041D,
# 0x0411); without a definition the run ends at once with exit code 1.
check en_US nodef 1 'ENGLISH' /SILENT
check de_DE nodef 1 'GERMAN' /SILENT
check fr_FR nodef 1 'FRENCH' /SILENT
check zh_CN nodef 1 'CHINESE (SIMPLIFIED)' /SILENT
check zh_TW nodef 1 'CHINESE (TRADITIONAL)' /SILENT
check sv_SE nodef 1 'ENGLISH' /SILENT      # not in the file: the first language
check ja_JP nodef 1 'JAPANESE' /SILENT     # the test prefix maps its UI font to IPA P Gothic

# Once the definition is read, /LANGFORCE: and USELANGUAGE: choose.
check de_DE upgrade 20 'GERMAN' /SILENT
check sv_SE upgrade 20 'GERMAN' /LANGFORCE:German /SILENT
check zh_CN upgrade 20 'GERMAN' /LANGFORCE:German /SILENT
check fr_FR upgrade 20 'FRENCH' /LANGFORCE:KLINGON /SILENT   # unknown: the automatic choice
check en_US french 20 'FRENCH' /SILENT
check de_DE french 20 'SPANISH' /LANGFORCE:spanish /SILENT   # the command line wins
check de_DE auto 20 'GERMAN' /SILENT
check en_US japanese 20 'JAPANESE' /SILENT                   # asked for, and its font is there

# Without the Japanese font (the prefix's mapping of its name to Debian's
# IPA Gothic taken away for a moment) Japanese gives way to English.
japanese_font=$'\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf'  # ＭＳ Ｐゴシック
wine_reg delete "$replacements" /v "$japanese_font" /f || true
check ja_JP nodef 1 'ENGLISH' /SILENT
check en_US japanese 20 'ENGLISH' /SILENT
wine_reg add "$replacements" /v "$japanese_font" /t REG_SZ /d 'IPAPGothic' /f

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
