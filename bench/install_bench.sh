#!/usr/bin/env bash
# Installation benchmark: the same payload put in place by six contenders,
#   copy    a plain CopyFileW copy of the tree (install_bench.exe --copy),
#   setup   Setup.exe /SILENT /D= from the package folder, uninstalled
#           through its Add/Remove Programs entry with /AUTO,
#   bundle  the same package folder made one file by "package-tool bundle",
#           run with /SILENT /D=: the bootstrapper checks and unpacks it into
#           the temporary folder, runs Setup.exe from there (which moves the
#           files it may into place: by the definition's default, those
#           over 30 MB) and removes its folder; uninstalled as setup is,
#   bundlemove  the same with "ALLOWINSTALLFILEMOVES:1": every file moved,
#   peer    an NSIS installer made by Debian's makensis without compression
#           (an uninstaller, an Add/Remove Programs key, one all-users Start
#           Menu shortcut), run with /S /D=, its uninstaller with /S _?= so
#           that it works in place and is waited for,
#   peerz   the same NSIS installer compressed (SetCompress auto, zlib),
# each in a fresh copy of one Wine prefix with its wineserver already
# running, in rounds that take turns in a rotating order.  Prints one table:
# per payload and contender the median times, the ratio to setup, the peak
# memory and the installer's size; then the bootstrapper's size, the sample
# package as one file against its folder, and every shipped program's size.
# The payload's bytes are drawn from 16 values, so they compress to about
# half, as program files do.  Figures only: nothing passes or fails on time.
#
#   bench/install_bench.sh [rounds, 5 unless given] [payload...]
#   payloads: mixed (2,000 x 4 KB + 10 x 20 MB), small (20,000 x 1 KB),
#             start (1 file of 1 KB), scale (100,000 x 1 KB); all four unless named
# Needs build/ship and build/test (scripts/build.sh --with-tests) and makensis;
# SETUP_EXE=<path> benchmarks another Setup.exe instead of build/ship's, and
# SETUP_BEFORE=<path> adds one more contender, "before": that Setup.exe (an
# older build) with the same package, to show a change's effect;
# CONTENDERS="copy setup" leaves the others out (a long payload).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/${BUILD_ROOT:-build}
rounds=${1:-5}
shift || true
payloads=("$@")
[ ${#payloads[@]} -gt 0 ] || payloads=(mixed small start scale)
command -v makensis >/dev/null || { echo "makensis is missing (scripts/deps.sh installs it)"; exit 1; }
tool=$build/ship/bin/package-tool.exe

# shellcheck source=../scripts/wine-env.sh
. scripts/wine-env.sh
wine_env_start
base_prefix=$WINEPREFIX
work=$WINE_ENV_DIR/bench
mkdir -p "$work"
# The packages lie outside the prefixes, on drive B: of each copy.
ln -s "$work" "$base_prefix/dosdevices/b:"
cp "$build/test/bin/install_bench.exe" "$work/"
finish() { export WINEPREFIX=$base_prefix; wine_env_stop; }
trap finish EXIT
results=$work/results.txt
: >"$results"

# The sample package as its author ships it (Setup.exe carrying the
# definition, the application's files beside it), and made one file.
mkdir -p "$work/sample/package"
cp -r samples/package/files "$work/sample/package/"
cp "$build/ship/bin/HelloApp.exe" "$work/sample/package/files/"
cp samples/package/KVXset.dat "$build/ship/bin/Setup.exe" "$work/sample/"
wine "$tool" embed --setup 'B:\sample\Setup.exe' --out 'B:\sample\package\Setup.exe' \
    --definition 'B:\sample\KVXset.dat' >/dev/null
wine "$tool" bundle 'B:\sample\package' --out 'B:\sample\HelloSample-1.0-Setup.exe' >/dev/null
wineserver -k
wineserver -w

payload_spec() {  # name -> small-count small-size large-count large-size title
    case $1 in
        mixed) echo "2000 4096 10 20971520 2,000 x 4 KB + 10 x 20 MB" ;;
        small) echo "20000 1024 0 0 20,000 x 1 KB" ;;
        start) echo "1 1024 0 0 1 file of 1 KB (start-up)" ;;
        scale) echo "100000 1024 0 0 100,000 x 1 KB" ;;
        *) echo "unknown payload $1" >&2; exit 1 ;;
    esac
}

# The same layout install_bench.exe --generate makes, written natively
# (a hundred thousand files through Wine take minutes).  Every file's bytes
# differ from every other's, so no installer gains from repeats.
generate() {  # folder small-count small-size large-count large-size
    python3 - "$@" <<'EOF'
import os, random, sys
root, small, small_size, large, large_size = sys.argv[1], *map(int, sys.argv[2:])
rng = random.Random(1)
sixteen = bytes(65 + (b & 15) for b in range(256))
pool = rng.randbytes(small * small_size).translate(sixteen)
for i in range(small):
    folder = os.path.join(root, f"d{i // 400}", f"e{i // 20}")
    if i % 20 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"f{i}.dat"), "wb") as f:
        f.write(pool[i * small_size:(i + 1) * small_size])
if large:
    os.makedirs(os.path.join(root, "large"), exist_ok=True)
for i in range(large):
    with open(os.path.join(root, "large", f"big{i}.bin"), "wb") as f:
        f.write(rng.randbytes(large_size).translate(sixteen))
EOF
}

# The NSIS peer; compress is "off" or "auto" (zlib, each file on its own).
# The payload's files all differ, so looking for repeated data would save
# nothing and takes makensis many minutes for 20,000 files.
write_peer() {  # compress output
    cat >"$work/peer/$2.nsi" <<EOF
Unicode true
SetCompress $1
SetCompressor zlib
SetDatablockOptimize off
Name "Bench Peer"
OutFile "$work/peer/$2.exe"
InstallDir "\$PROGRAMFILES\\Bench Peer"
RequestExecutionLevel admin
!define ARP "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BenchPeer"
Section
  SetOutPath "\$INSTDIR\\payload"
  File /r "$work/pkg/payload/*"
  WriteUninstaller "\$INSTDIR\\uninst.exe"
  WriteRegStr HKLM "\${ARP}" "DisplayName" "Bench Peer"
  WriteRegStr HKLM "\${ARP}" "UninstallString" '"\$INSTDIR\\uninst.exe"'
  SetShellVarContext all
  CreateShortcut "\$SMPROGRAMS\\Bench Peer.lnk" "\$INSTDIR\\payload\\d0\\e0\\f0.dat"
SectionEnd
Section Uninstall
  SetShellVarContext all
  Delete "\$SMPROGRAMS\\Bench Peer.lnk"
  RMDir /r "\$INSTDIR\\payload"
  Delete "\$INSTDIR\\uninst.exe"
  RMDir "\$INSTDIR"
  DeleteRegKey HKLM "\${ARP}"
SectionEnd
EOF
    makensis -V1 "$work/peer/$2.nsi" >/dev/null
}

# The benchmark package's definition, with any further lines given.
definition() {
    printf '%s\r\n' '<PROGRAMINFO>' 'NAME:Bench Probe' 'VERSION:1.0' '</PROGRAMINFO>' "$@" \
        '<INSTALL>' '\payload\*.*<RECURSIVE><TO><PROGRAMFOLDER>\payload' '</INSTALL>' \
        '<LINKS>' '<PROGRAMFOLDER>\payload\d0\e0\f0.dat<LOCATION>PROGRAMSALL<NAME>Bench Probe' '</LINKS>'
}

# Makes every contender's installer for one payload and appends
# "payload contender size bytes" lines (and the bundle's making time).
make_packages() {  # payload name
    local shape start
    read -r -a shape <<<"$(payload_spec "$1")"
    rm -rf "$work/pkg" "$work/peer" "$work/bundle"
    mkdir -p "$work/pkg" "$work/peer" "$work/bundle"
    generate "$work/pkg/payload" "${shape[@]:0:4}"
    cp "${SETUP_EXE:-$build/ship/bin/Setup.exe}" "$work/pkg/Setup.exe"
    : >"$work/pkg/bp-kvxsetflag.dat"
    definition >"$work/pkg/KVXset.dat"
    # The same package moving every file when run from the temporary folder.
    rm -rf "$work/pkg-move" "$work/pkg-before"
    mkdir -p "$work/pkg-move"
    ln -s "$work/pkg/payload" "$work/pkg-move/payload"
    cp "$work/pkg/Setup.exe" "$work/pkg/bp-kvxsetflag.dat" "$work/pkg-move/"
    definition '<MISCELLANEOUS>' 'ALLOWINSTALLFILEMOVES:1' '</MISCELLANEOUS>' >"$work/pkg-move/KVXset.dat"
    if [ -n "${SETUP_BEFORE:-}" ]; then
        mkdir -p "$work/pkg-before"
        ln -s "$work/pkg/payload" "$work/pkg-before/payload"
        cp "$SETUP_BEFORE" "$work/pkg-before/Setup.exe"
        cp "$work/pkg/KVXset.dat" "$work/pkg/bp-kvxsetflag.dat" "$work/pkg-before/"
    fi
    # Only the contenders that run are made: for 100,000 files makensis and
    # the bundle take many minutes each.
    if contending peer; then write_peer off peer; fi
    if contending peerz; then write_peer auto peerz; fi
    export WINEPREFIX=$base_prefix
    if contending bundle; then
        start=$(date +%s.%N)
        wine "$tool" bundle 'B:\pkg' --out 'B:\bundle\BenchProbe-1.0-Setup.exe' >/dev/null
        echo "$1 bundle making $(echo "$(date +%s.%N) - $start" | bc)" >>"$results"
    fi
    if contending bundlemove; then
        wine "$tool" bundle 'B:\pkg-move' --out 'B:\bundle\BenchProbe-1.0-Setup-move.exe' >/dev/null
    fi
    if contending bundle || contending bundlemove; then
        wineserver -k
        wineserver -w
    fi
    {
        echo "$1 copy size $(du -sb "$work/pkg/payload" | cut -f1)"
        echo "$1 setup size $(du -sb "$work/pkg" | cut -f1)"
        if contending bundle; then echo "$1 bundle size $(stat -c %s "$work/bundle/BenchProbe-1.0-Setup.exe")"; fi
        if contending bundlemove; then
            echo "$1 bundlemove size $(stat -c %s "$work/bundle/BenchProbe-1.0-Setup-move.exe")"
        fi
        if contending peer; then echo "$1 peer size $(stat -c %s "$work/peer/peer.exe")"; fi
        if contending peerz; then echo "$1 peerz size $(stat -c %s "$work/peer/peerz.exe")"; fi
    } >>"$results"
}

contending() {  # contender
    [[ " ${contenders[*]} " == *" $1 "* ]]
}

# The payload files a contender put in place (to catch a run that did less).
payload_files() {  # folder
    find "$1" -type f \( -name 'f[0-9]*.dat' -o -name 'big[0-9]*.bin' \) 2>/dev/null | wc -l
}

# One contender in a fresh prefix: install, and uninstall where it has one.
# Appends "payload contender phase seconds peak-bytes exit-code" lines, and
# "payload contender files N" (and "leftover N" unpacked folders for bundle).
run_contender() {  # payload contender
    local prefix=$work/prefix-$2 line folder
    rm -rf "$prefix"
    cp -a "$base_prefix" "$prefix"
    # The copy leaves a gigabyte unwritten: written out while a contender is
    # timed, it would slow whoever writes most (unpacking, then copying).
    sync
    export WINEPREFIX=$prefix
    wineserver -p
    wine "$work/install_bench.exe" --warm  # the server, its services and the desktop are up
    local bench='B:\install_bench.exe'
    case $2 in
        copy) line=$(wine "$bench" --time "$bench --copy B:\\pkg\\payload \"C:\\Program Files\\Bench Copy\"") ;;
        peer | peerz) line=$(wine "$bench" --time "B:\\peer\\$2.exe /S /D=C:\\Program Files\\Bench Peer") ;;
        setup) line=$(wine "$bench" --time "B:\\pkg\\Setup.exe /SILENT /D=\"C:\\Program Files\\Bench Probe\"") ;;
        bundle) line=$(wine "$bench" --time "B:\\bundle\\BenchProbe-1.0-Setup.exe /SILENT /D=\"C:\\Program Files\\Bench Probe\"") ;;
        bundlemove) line=$(wine "$bench" --time "B:\\bundle\\BenchProbe-1.0-Setup-move.exe /SILENT /D=\"C:\\Program Files\\Bench Probe\"") ;;
        before) line=$(wine "$bench" --time "B:\\pkg-before\\Setup.exe /SILENT /D=\"C:\\Program Files\\Bench Probe\"") ;;
    esac
    echo "$1 $2 install ${line//$'\r'/}" >>"$results"
    case $2 in
        copy) folder="Bench Copy" ;;
        peer | peerz) folder="Bench Peer" ;;
        *) folder="Bench Probe" ;;
    esac
    echo "$1 $2 files $(payload_files "$prefix/drive_c/Program Files/$folder")" >>"$results"
    [ "${2#bundle}" = "$2" ] || echo "$1 $2 leftover $(find "$prefix/drive_c/users" -maxdepth 6 -name 'KVXBS-*' | wc -l)" >>"$results"
    sync  # nor is the removal timed while the installation is written out
    case $2 in
        peer | peerz) line=$(wine "$bench" --uninstall BenchPeer "/S _?=C:\\Program Files\\Bench Peer") ;;
        setup | bundle | bundlemove | before) line=$(wine "$bench" --uninstall "Bench Probe 1.0" /AUTO) ;;
        *) line="" ;;
    esac
    [ -z "$line" ] || echo "$1 $2 uninstall ${line//$'\r'/}" >>"$results"
    wineserver -k
    wineserver -w
    rm -rf "$prefix"
}

read -r -a contenders <<<"${CONTENDERS:-copy setup bundle bundlemove peer peerz}"
[ -z "${SETUP_BEFORE:-}" ] || contenders+=(before)
for payload in "${payloads[@]}"; do
    echo "== $(payload_spec "$payload" | cut -d' ' -f5-): making the packages" >&2
    make_packages "$payload"
    for ((r = 0; r < rounds; ++r)); do
        for ((k = 0; k < ${#contenders[@]}; ++k)); do
            contender=${contenders[$(((r + k) % ${#contenders[@]}))]}
            done_lines=$(wc -l <"$results")
            run_contender "$payload" "$contender"
            tail -n +$((done_lines + 1)) "$results" | grep ' \(install\|uninstall\) ' | sed 's/^/   /' >&2
        done
    done
done

echo
echo "$rounds rounds; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$results" "${contenders[*]}" "${payloads[@]}" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
contenders, payloads = sys.argv[2].split(), sys.argv[3:]
titles = {"mixed": "2,000 x 4 KB + 10 x 20 MB", "small": "20,000 x 1 KB",
          "start": "1 file of 1 KB (start-up)", "scale": "100,000 x 1 KB"}
files = {"mixed": 2010, "small": 20000, "start": 1, "scale": 100000}
names = {"copy": "plain copy (loose files)", "setup": "Setup.exe, package folder",
         "bundle": "Setup.exe, one-file bundle",
         "bundlemove": "bundle, moving every file", "peer": "NSIS, no compression",
         "peerz": "NSIS, zlib", "before": "SETUP_BEFORE, package folder"}
def values(payload, who, phase, col):
    return [float(r[col]) for r in rows if r[:3] == [payload, who, phase] and len(r) > col]
def med(payload, who, phase, col=3):
    v = values(payload, who, phase, col)
    return statistics.median(v) if v else None
f = lambda x, form="{:.2f}": form.format(x) if x is not None else "-"
print(f"{'payload':26} {'installer':29} {'install s':>9} {'x setup':>8} {'ms/1000 files':>13} "
      f"{'uninstall s':>11} {'peak MB':>7} {'installer MB':>12}")
for p in payloads:
    base = med(p, "setup", "install")
    for k, who in enumerate(contenders):
        s = med(p, who, "install")
        peak = med(p, who, "install", 4)
        size = med(p, who, "size")
        print(f"{titles[p] if k == 0 else '':26} {names[who]:29} {f(s):>9} "
              f"{f(s / base if s and base else None, '{:.2f}x'):>8} "
              f"{f(1000 * s / files[p] if s and files[p] >= 1000 else None, '{:.1f}'):>13} "
              f"{f(med(p, who, 'uninstall')):>11} {f(peak and peak / 1048576, '{:.0f}'):>7} "
              f"{f(size and size / 1048576, '{:.1f}'):>12}")
print()
print("x setup: the median install time against Setup.exe's from the package folder; the bundle's time")
print("includes checking, unpacking, Setup.exe and removing the unpacked folder, its peak memory is the")
print("bootstrapper's own; \"moving every file\": the definition says ALLOWINSTALLFILEMOVES:1;")
print("installer MB: the loose files, the package folder, or the one installer file.")
for p in payloads:
    making = med(p, "bundle", "making")
    if making is not None:
        print(f"bundle of {titles[p]} made in {making:.2f} s (package-tool bundle under Wine)")
    for r in rows:
        if r[0] != p:
            continue
        if r[2] in ("install", "uninstall") and len(r) > 5 and r[5] != "0":
            print("   non-zero exit code:", " ".join(r))
        if r[2] == "files" and int(r[3]) != files[p]:
            print(f"   {p} {names[r[1]]}: {r[3]} payload files in place, not {files[p]}")
        if r[2] == "leftover" and r[3] != "0":
            print(f"   {p} {names[r[1]]}: the unpacked folder was left in the temporary folder")
EOF
echo
size() { printf '  %-40s %10d bytes\n' "$1" "$2"; }
echo "the bootstrapper and the sample package:"
size "KVXBootstrap.exe (the bundle's stub)" "$(stat -c %s "$build/ship/bin/KVXBootstrap.exe")"
size "sample package folder" "$(du -sb "$work/sample/package" | cut -f1)"
size "sample as one file (bundle)" "$(stat -c %s "$work/sample/HelloSample-1.0-Setup.exe")"
echo "shipped programs:"
[ -z "${SETUP_EXE:-}" ] || size "SETUP_EXE" "$(stat -c %s "$SETUP_EXE")"
[ -z "${SETUP_BEFORE:-}" ] || size "SETUP_BEFORE" "$(stat -c %s "$SETUP_BEFORE")"
for exe in "$build"/ship/bin/*.exe; do size "$(basename "$exe")" "$(stat -c %s "$exe")"; done
