#!/usr/bin/env bash
# Builds everything, makes the sample package with the package tool and
# runs its installation, its removal through the Add/Remove Programs entry and
# its diagnostic run under Wine in a throw-away prefix, printing what
# happened.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
started=$(date +%s)
# The shipped programs only: the wizard part below is driven by the small
# walk program that is built with them.
scripts/build.sh
root="$PWD/${BUILD_ROOT:-build}"
bin="$root/ship/bin"
. scripts/wine-env.sh
wine_env_start

c="$(wine_c_drive)"
pkg="$c/SamplePackage"
mkdir -p "$pkg" "$c/SampleSource"
# The package as a package author builds it: the application's files beside
# a Setup.exe that carries the definition (scrambled, RCDATA 17), so no
# loose KVXset.dat ships with it.
cp -r samples/package/files "$pkg/"
cp "$bin/HelloApp.exe" "$pkg/files/"
cp samples/package/KVXset.dat "$bin/Setup.exe" "$c/SampleSource/"
cp "$bin/run-and-wait.exe" "$c/"

section() { printf '\n== %s ==\n' "$1"; }
run() { wine 'C:\run-and-wait.exe' "$@" 2>/dev/null | tr -d '\r'; }

section "package-tool embed (definition into C:\\SamplePackage\\Setup.exe)"
# Setup.exe already carries the uninstaller (RCDATA 5) and the language file.
wine "$bin/package-tool.exe" embed --setup 'C:\SampleSource\Setup.exe' --out 'C:\SamplePackage\Setup.exe' \
    --definition 'C:\SampleSource\KVXset.dat' 2>/dev/null && echo "  done"

section "Package (C:\\SamplePackage)"
(cd "$pkg" && find . -type f | sort | sed 's|^\./|  |')

section "Setup.exe /SILENT"
run 'C:\SamplePackage\Setup.exe' /SILENT

report=$(find "$c/users" -maxdepth 4 -name kvxreturnerror.dat 2>/dev/null | head -n1)
if [ -n "$report" ]; then
    section "Silent error report ($report)"
    iconv -f UTF-16 -t UTF-8 "$report" | tr -d '\r' | sed 's/^/  /'
fi

section "Installation folder"
target=$(find "$c/Program Files (x86)" "$c/Program Files" -maxdepth 1 -type d -name 'Hello Sample*' 2>/dev/null | head -n1)
if [ -n "$target" ]; then
    (cd "$target" && find . -type f | sort | sed 's|^\./|  |')
else
    echo "  (no files installed)"
fi

# Prints a log whatever its encoding (the definition's: ANSI, UTF-8 or UTF-16).
show_log() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then
        iconv -f UTF-16 -t UTF-8 "$1"
    else
        sed '1s/^\xEF\xBB\xBF//' "$1"
    fi | tr -d '\r' | sed 's/^/  /' | sed -n '1,80p'
}

# The whole log, whatever its encoding.
show_log_all() { if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then iconv -f UTF-16 -t UTF-8 "$1"; else cat "$1"; fi | tr -d '\r'; }

section "Installation log"
log=$(find "$c" \( -name 'Install Log-*.txt' -o -name 'KVXLastInstallLog.txt' \) 2>/dev/null | head -n1)
if [ -n "$log" ]; then
    echo "  $log"
    show_log "$log"
else
    echo "  (none)"
fi

section "Registry statements and shortcuts in the installation log"
if [ -n "$log" ]; then
    show_log_all "$log" | sed -n '/BEGIN Processing Links/,/END Processing Registry$/p' | sed 's/^/  /'
fi

section "Registry read back (both views)"
wine reg query 'HKLM\SOFTWARE\Hello Sample' 2>/dev/null | tr -d '\r' | sed 's/^/  /' || true
wine reg query 'HKLM\SOFTWARE\Hello Sample' /reg:64 2>/dev/null | tr -d '\r' | sed 's/^/  /' || true
wine reg query 'HKCU\Software\Hello Sample\Settings' 2>/dev/null | tr -d '\r' | sed 's/^/  /' || true

section "File association (.hlo documents open with HelloApp)"
wine reg query 'HKCR\.hlo' 2>/dev/null | tr -d '\r' | sed 's/^/  /' || true
wine reg query 'HKCR\hlofile\shell\open\command' 2>/dev/null | tr -d '\r' | sed 's/^/  /' || true
if [ -n "$target" ] && [ -f "$target/welcome.hlo" ]; then
    # "start" looks the type up as Explorer would; HelloApp then waits on
    # the virtual display with its message, so it is ended here.
    wine start "$(wine winepath -w "$target/welcome.hlo" 2>/dev/null | tr -d '\r')" 2>/dev/null || true
    opened=""
    for _ in $(seq 1 50); do opened=$(pgrep -f 'HelloApp.exe' | head -n1 || true); [ -n "$opened" ] && break; sleep 0.2; done
    if [ -n "$opened" ]; then
        echo "  start welcome.hlo: HelloApp.exe started ($(tr '\0' ' ' < /proc/$opened/cmdline))"
        kill "$opened" 2>/dev/null || true
    else
        echo "  start welcome.hlo: no HelloApp.exe started"
    fi
fi

section "Shortcuts"
find "$c/users" -iname '*Hello Sample*' \( -name '*.lnk' -o -name '*.url' \) 2>/dev/null | sed "s|^$c|  C:|" || true

section "Add/Remove Programs"
entries=$(wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -i 'hello' || true)
echo "${entries:-  (no entry)}"
# The account that was logged on when it was installed.
wine reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Hello Sample 1.0' /v KVXSetupInstallLOUser \
    2>/dev/null | tr -d '\r' | grep KVX | sed 's/^ */  /' || true

section "Uninstall definition file (KVXun.dat)"
if [ -n "$target" ] && [ -f "$target/KVXun.dat" ]; then
    show_log "$target/KVXun.dat"
else
    echo "  (none)"
fi

section "Programs started by the installation (OPENPROGRAM:)"
# A silent run starts the sample's program at the end (unless /NOAUTORUN);
# it shows a message box, so it is closed here before the removal.
if pgrep -f 'HelloApp\.exe' >/dev/null; then
    echo "  HelloApp.exe is running; closing it"
    pkill -f 'HelloApp\.exe' || true
    sleep 1
else
    echo "  (none)"
fi

section "UninstallString /AUTO"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello Sample 1.0'
command=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r' |
          sed -n 's/^ *UninstallString *REG_SZ *//p')
echo "  $command"
uninstaller=$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)".*/\1/p')
definition=$(printf '%s' "$command" | sed -n 's/^"[^"]*" "\([^"]*\)".*/\1/p')
if [ -n "$uninstaller" ] && [ -f "$(wine winepath -u "$uninstaller" 2>/dev/null)" ]; then
    run "$uninstaller" "$definition" /AUTO
    entries=$(wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -i 'hello' || true)
    echo "  Add/Remove Programs afterwards: ${entries:-(no entry)}"
    sleep 2  # the uninstaller's clean-up copy removes its own file and the folder
    if [ -n "$target" ] && [ -e "$target" ]; then
        echo "  Installation folder afterwards:"; (cd "$target" && find . | sed 's|^|    |')
    else
        echo "  Installation folder afterwards: (gone)"
    fi
    left=$(find "$c/users" -iname '*Hello Sample*' \( -name '*.lnk' -o -name '*.url' \) 2>/dev/null | sed "s|^$c|C:|")
    echo "  Shortcuts afterwards: ${left:-(none)}"
    kept=$(find "$c/users" -path '*Roaming/Hello Sample/settings.ini' 2>/dev/null | sed "s|^$c|C:|")
    echo "  Kept by KEEP: ${kept:-(nothing)}"
    for key in 'HKLM\SOFTWARE\Hello Sample /reg:32' 'HKLM\SOFTWARE\Hello Sample /reg:64' \
               'HKCU\Software\Hello Sample\Settings /reg:64' 'HKCR\.hlo /reg:32' 'HKCR\hlofile /reg:32'; do
        if wine reg query "${key% /reg:*}" "/reg:${key##*/reg:}" >/dev/null 2>&1; then
            echo "  $key afterwards: still there"
        else
            echo "  $key afterwards: (gone)"
        fi
    done
else
    echo "  (the uninstaller is not in place)"
fi

section "Setup.exe /DIAG (diagnostic log, opened in Notepad on the virtual display)"
# After the removal: with the sample still installed, the run would first
# offer to remove it.  Notepad inherits the output of the run: through a
# pipe, the pipe would stay open for as long as Notepad shows the log.
wine 'C:\run-and-wait.exe' 'C:\SamplePackage\Setup.exe' /DIAG >"$WINE_ENV_DIR/diag.txt" 2>/dev/null
tr -d '\r' <"$WINE_ENV_DIR/diag.txt"
log=$(find "$pkg" -maxdepth 1 -name 'Install Log-*.txt' | head -n1)
if [ -n "$log" ]; then show_log "$log"; fi

section "A killed installation, taken back by the next start"
# The sample again, with 3,000 more pages to copy, so that the setup can be
# killed in the middle of its file phase, as a power cut or the task manager
# would end it.  Every change is in its journal before it is made; the next
# start of the package finds the journal and takes the half installation
# back before it installs.
kpkg="$c/KillDemo"
cp -r "$pkg" "$kpkg"
mkdir -p "$kpkg/files/docs/many"
for i in $(seq 1 3000); do printf 'page %s\n' "$i" >"$kpkg/files/docs/many/page$i.txt"; done
(wine 'C:\KillDemo\Setup.exe' /SILENT /NOAUTORUN </dev/null >/dev/null 2>&1 &)
page="docs/many/page300.txt"
for _ in $(seq 1 3000); do
    if compgen -G "$c/Program Files*/Hello Sample*/$page" >/dev/null; then break; fi
    sleep 0.01
done
pkill -9 -f 'KillDemo.Setup\.exe' && echo "  Setup.exe killed during its file phase"
sleep 1
target=$(find "$c/Program Files (x86)" "$c/Program Files" -maxdepth 1 -type d -name 'Hello Sample*' 2>/dev/null | head -n1)
echo "  files in the installation folder now: $( [ -n "$target" ] && find "$target" -type f | wc -l || echo 0)"
journal=$(find "$c/users" -name 'KVXJournal-*.dat' 2>/dev/null | head -n1)
echo "  journal left behind: ${journal:+$(basename "$journal"), $(iconv -f UTF-16 -t UTF-8 "$journal" | grep -c '^R') changes}"
echo "  Setup.exe /SILENT again:"
run 'C:\KillDemo\Setup.exe' /SILENT /NOAUTORUN | sed 's/^/  /' || true
klog=$(find "$kpkg" "$c/users" -name 'Install Log-*.txt' -newer "$kpkg/Setup.exe" 2>/dev/null | head -n1)
if [ -n "$klog" ]; then
    show_log_all "$klog" | grep -E 'earlier installation|interrupted installation|Rollback: (File|Folder) removed' |
        sed -n '1,6p;$p' | sed 's/^/  /'
fi
echo "  files in the installation folder now: $(find "$target" -type f 2>/dev/null | wc -l)"
run "$target/Uninstall-HelloSample.exe" "$(wine winepath -w "$target/KVXun.dat" 2>/dev/null)" /AUTO >/dev/null
sleep 2
echo "  after its removal the installation folder is: $( [ -e "$target" ] && echo "still there" || echo "(gone)")"

section "An upgrade to 1.1 that keeps the user's notes, then a patch of 1.1"
# Hello Sample 1.0 again, and the user writes notes.txt in its folder.  1.1
# (samples/upgrade: TYPE:APPWITHUPGRADE, UPGRADETHIS:Hello Sample 1.0) carries
# notes.txt into its own folder, removes 1.0 through 1.0's own uninstaller
# and leaves one Add/Remove Programs entry.  The patch (samples/patch) then
# applies to 1.1 and can be removed on its own.
embed() {  # embed <definition> <package folder name>
    mkdir -p "$c/$2"
    cp "$1" "$c/SampleSource/$2.dat"
    wine "$bin/package-tool.exe" embed --setup 'C:\SampleSource\Setup.exe' --out "C:\\$2\\Setup.exe" \
        --definition "C:\\SampleSource\\$2.dat" 2>/dev/null >/dev/null
}
entries() { wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -i 'hello' | sed 's/^/    /' || echo "    (none)"; }
run 'C:\SamplePackage\Setup.exe' /SILENT /NOAUTORUN >/dev/null || true
old=$(find "$c/Program Files (x86)" "$c/Program Files" -maxdepth 1 -type d -name 'Hello Sample 1.0' 2>/dev/null | head -n1)
printf 'My own notes, written while using 1.0\r\n' >"$old/notes.txt"
echo "  1.0 installed in ${old#$c/}, the user's notes.txt written there; entries:"; entries
mkdir -p "$c/SampleUpgrade"; cp -r samples/package/files "$c/SampleUpgrade/"
cp "$bin/HelloApp.exe" "$c/SampleUpgrade/files/"
embed samples/upgrade/KVXset.dat SampleUpgrade
echo "  C:\\SampleUpgrade\\Setup.exe /SILENT:"
run 'C:\SampleUpgrade\Setup.exe' /SILENT /NOAUTORUN | sed 's/^/  /' || true
new=$(find "$c/Program Files (x86)" "$c/Program Files" -maxdepth 1 -type d -name 'Hello Sample 1.1' 2>/dev/null | head -n1)
echo "  entries afterwards:"; entries
echo "  1.0's folder afterwards: $( [ -e "$old" ] && echo "still there" || echo "(gone)")"
echo "  notes.txt in ${new#$c/}: $(tr -d '\r' <"$new/notes.txt" 2>/dev/null || echo '(missing)')"
ulog=$(find "$c/SampleUpgrade" "$c/users" -name 'Install Log-*.txt' -newer "$c/SampleUpgrade/Setup.exe" 2>/dev/null | head -n1)
[ -n "$ulog" ] && show_log_all "$ulog" | grep -E 'UpgradeMove|OLD version|Add/Remove Programs entry was removed' | sed 's/^/  /'
mkdir -p "$c/SamplePatch"; cp -r samples/patch/files "$c/SamplePatch/"
embed samples/patch/KVXset.dat SamplePatch
echo "  C:\\SamplePatch\\Setup.exe /SILENT:"
run 'C:\SamplePatch\Setup.exe' /SILENT | sed 's/^/  /' || true
echo "  fix1-notes.txt in 1.1's folder: $( [ -f "$new/fix1-notes.txt" ] && echo present || echo missing)"
echo "  entries afterwards:"; entries
echo "  the same patch again:"
run 'C:\SamplePatch\Setup.exe' /SILENT | sed 's/^/  /' || true
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello Sample 1.1 Fix 1'
pcommand=$(wine reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
puninstaller=$(printf '%s' "$pcommand" | sed -n 's/^"\([^"]*\)".*/\1/p')
pdefinition=$(printf '%s' "$pcommand" | sed -n 's/^"[^"]*" "\([^"]*\)".*/\1/p')
if [ -n "$puninstaller" ]; then
    run "$puninstaller" "$pdefinition" /AUTO >/dev/null; sleep 2
    echo "  after the patch's removal: fix1-notes.txt $( [ -f "$new/fix1-notes.txt" ] && echo present || echo gone), HelloApp.exe $( [ -f "$new/HelloApp.exe" ] && echo present || echo gone)"
fi
run "$new/Uninstall-HelloSample.exe" "$(wine winepath -w "$new/KVXun.dat" 2>/dev/null)" /AUTO >/dev/null; sleep 2
echo "  after 1.1's removal its folder is: $( [ -e "$new" ] && echo "still there" || echo "(gone)"); entries:"; entries
[ -e "$new" ] && (cd "$new" && find . -type f | sed 's|^\./|    left: |')

section "The same upgrade into 1.0's own folder: the journal never moves"
# 1.0 again, chosen into C:\HelloInPlace, and 1.1 chosen into the same
# folder.  The journal that 1.0 installed in its Journal folder, which the
# user wrote in, stays where it is: 1.0's records are edited first so that
# its uninstaller spares it, and 1.1's records take it over.  notes.txt
# lies beside 1.1's own files and goes through the temporary area and back.
run 'C:\SamplePackage\Setup.exe' /SILENT /NOAUTORUN '/D=C:\HelloInPlace' >/dev/null || true
inplace="$c/HelloInPlace"
printf 'My own journal, written while using 1.0\r\n' >"$inplace/Journal/journal.txt"
printf 'My own notes\r\n' >"$inplace/notes.txt"
echo "  1.0 installed in C:\\HelloInPlace, the user's journal and notes written there"
echo "  C:\\SampleUpgrade\\Setup.exe /SILENT /D=C:\\HelloInPlace:"
run 'C:\SampleUpgrade\Setup.exe' /SILENT /NOAUTORUN '/D=C:\HelloInPlace' | sed 's/^/  /' || true
echo "  entries afterwards:"; entries
echo "  Journal\\journal.txt: $(tr -d '\r' <"$inplace/Journal/journal.txt" 2>/dev/null || echo '(missing)')"
echo "  notes.txt: $(tr -d '\r' <"$inplace/notes.txt" 2>/dev/null || echo '(missing)')"
[ -f "$inplace/KVXLastInstallLog.txt" ] && show_log_all "$inplace/KVXLastInstallLog.txt" |
    grep -E 'Removed line \(exact match\)|KVXUN Handled Upgrade|Temp Method Upgrade|OLD version' | sed 's/^/  /'
echo "  1.1's records list the journal: $(show_log_all "$inplace/KVXun.dat" 2>/dev/null | grep -qi 'journal.txt$' && echo yes || echo no)"
run "$inplace/Uninstall-HelloSample.exe" "$(wine winepath -w "$inplace/KVXun.dat" 2>/dev/null)" /AUTO >/dev/null; sleep 2
echo "  after 1.1's removal C:\\HelloInPlace is: $( [ -e "$inplace" ] && echo "still there" || echo "(gone)"); entries:"; entries

section "The wizard, driven the way a person drives it"
# The walk installs the sample through its wizard (splash, folder changed
# through "Change", desktop shortcut unticked, licence accepted, progress,
# finish) and saves a picture of every screen; the installation is then
# removed through its Add/Remove Programs entry.
shots="$root/ship/screenshots"
mkdir -p "$shots"
# The diagnostic run's log is still open in Notepad: out of the pictures.
pkill -f 'notepad\.exe' 2>/dev/null || true
KVX_SCREENSHOT_DIR="$(wine winepath -w "$shots" 2>/dev/null | tr -d '\r')" \
    wine "$bin/wizard-walk.exe" 'C:\SamplePackage\Setup.exe' 'C:\Chosen\Hello Sample' 2>/dev/null | tr -d '\r'
walked="$c/Chosen/Hello Sample"
echo "  installed into C:\Chosen\Hello Sample: $(cd "$walked" 2>/dev/null && find . -type f | wc -l) files"
wcommand=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello Sample 1.0' /v UninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
wuninstaller=$(printf '%s' "$wcommand" | sed -n 's/^"\([^"]*\)".*/\1/p')
wdefinition=$(printf '%s' "$wcommand" | sed -n 's/^"[^"]*" "\([^"]*\)".*/\1/p')
if [ -n "$wuninstaller" ]; then
    run "$wuninstaller" "$wdefinition" /AUTO >/dev/null; sleep 2
    echo "  removed through its entry: folder $( [ -e "$walked" ] && echo "still there" || echo "gone")"
fi
for f in "$shots"/sample-*.bmp; do
    [ -e "$f" ] || continue
    convert "$f" "${f%.bmp}.png" 2>/dev/null && rm -f "$f"
done
ls "$shots"/sample-*.png 2>/dev/null | sed 's/^/  /' || echo "  (no screenshots)"

section "One file: package-tool bundle, and the sample installed from that file"
# The package folder made into one program to download: the bootstrapper
# with the package's files appended, compressed and checked.  Run, it checks
# them, unpacks them into a private folder in the temporary folder and runs
# Setup.exe from there ("EXE distribution"), which moves the files into
# place; HelloApp is handed back and started as the user at the end.
onefile="$c/OneFile"
mkdir -p "$onefile/package"
cp -r samples/package/files "$onefile/package/"
cp "$bin/HelloApp.exe" "$onefile/package/files/"
cp "$pkg/Setup.exe" "$onefile/package/"
wine "$bin/package-tool.exe" bundle 'C:\OneFile\package' 2>/dev/null | tr -d '\r' | sed 's/^/  /'
echo "  bootstrapper $(stat -c %s "$bin/KVXBootstrap.exe") bytes; bundle $(stat -c %s "$onefile/HelloSample-1.0-Setup.exe") bytes; package folder $(du -sb "$onefile/package" | cut -f1) bytes"
# Into a file, not a pipe: the program started at the end would keep a pipe open.
wine 'C:\run-and-wait.exe' 'C:\OneFile\HelloSample-1.0-Setup.exe' /SILENT >"$WINE_ENV_DIR/onefile.txt" 2>/dev/null
echo "  C:\\OneFile\\HelloSample-1.0-Setup.exe /SILENT: $(tr -d '\r' <"$WINE_ENV_DIR/onefile.txt")"
olog=$(find "$c/users" -maxdepth 4 -name 'Install Log-*.txt' -newer "$onefile/HelloSample-1.0-Setup.exe" 2>/dev/null | head -n1)
if [ -n "$olog" ]; then
    show_log_all "$olog" | grep -E 'EXE distribution|main setup bootstrapper|File installation mode' | sed 's/^/  /'
fi
sleep 2
if pgrep -f 'HelloApp\.exe' >/dev/null; then
    echo "  HelloApp.exe was started at the end (handed back to the bootstrapper); closing it"
    pkill -f 'HelloApp\.exe' || true
fi
left=$(find "$c/users" -maxdepth 4 -name 'KVXBS-*' 2>/dev/null)
echo "  unpacked folder afterwards: ${left:-(gone)}"
okey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello Sample 1.0'
command=$(wine reg query "$okey" /v UninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
uninstaller=$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)".*/\1/p')
definition=$(printf '%s' "$command" | sed -n 's/^"[^"]*" "\([^"]*\)".*/\1/p')
if [ -n "$uninstaller" ]; then
    run "$uninstaller" "$definition" /AUTO | sed 's/^/  removal: /'
    entries=$(wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -i 'hello' || true)
    echo "  Add/Remove Programs afterwards: ${entries:-(no entry)}"
fi
printf '\nThe demo took %s s (build included).\n' "$(( $(date +%s) - started ))"
