#!/usr/bin/env bash
# Installation benchmark: the same payload put in place by three contenders,
#   copy   a plain CopyFileW copy of the tree (install_bench.exe --copy),
#   peer   an NSIS installer made by Debian's makensis (no compression, an
#          uninstaller, an Add/Remove Programs key, one all-users Start Menu
#          shortcut), run with /S /D=, its uninstaller with /S _?= so that it
#          works in place and is waited for,
#   setup  Setup.exe /SILENT /D= with the same work, uninstalled through its
#          Add/Remove Programs entry with /AUTO,
# each in a fresh copy of one Wine prefix with its wineserver already
# running, in rounds that take turns in a rotating order.  Prints per payload
# the medians, the ratios, the peak memory, and the size of every shipped
# program.  Figures only: nothing passes or fails on time.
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

# shellcheck source=../scripts/wine-env.sh
. scripts/wine-env.sh
wine_env_start
base_prefix=$WINEPREFIX
work=$WINE_ENV_DIR/bench
mkdir -p "$work"
# The packages lie outside the prefixes, on drive B: of each copy.
ln -s "$work" "$base_prefix/dosdevices/b:"
cp "$build/test/bin/install_bench.exe" "$work/"
wineserver -k
wineserver -w
finish() { export WINEPREFIX=$base_prefix; wine_env_stop; }
trap finish EXIT
results=$work/results.txt
: >"$results"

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
# (a hundred thousand files through Wine take minutes).
generate() {  # folder small-count small-size large-count large-size
    python3 - "$@" <<'EOF'
import os, sys
root, small, small_size, large, large_size = sys.argv[1], *map(int, sys.argv[2:])
for i in range(small):
    folder = os.path.join(root, f"d{i // 400}", f"e{i // 20}")
    if i % 20 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"f{i}.dat"), "wb") as f:
        f.write(bytes([97 + i % 26]) * small_size)
if large:
    os.makedirs(os.path.join(root, "large"), exist_ok=True)
for i in range(large):
    with open(os.path.join(root, "large", f"big{i}.bin"), "wb") as f:
        f.write(bytes([65 + i]) * large_size)
EOF
}

make_packages() {  # payload name
    local shape
    read -r -a shape <<<"$(payload_spec "$1")"
    rm -rf "$work/pkg" "$work/peer"
    mkdir -p "$work/pkg" "$work/peer"
    generate "$work/pkg/payload" "${shape[@]:0:4}"
    cp "${SETUP_EXE:-$build/ship/bin/Setup.exe}" "$work/pkg/Setup.exe"
    : >"$work/pkg/bp-kvxsetflag.dat"
    printf '%s\r\n' '<PROGRAMINFO>' 'NAME:Bench Probe' 'VERSION:1.0' '</PROGRAMINFO>' \
        '<INSTALL>' '\payload\*.*<RECURSIVE><TO><PROGRAMFOLDER>\payload' '</INSTALL>' \
        '<LINKS>' '<PROGRAMFOLDER>\payload\d0\e0\f0.dat<LOCATION>PROGRAMSALL<NAME>Bench Probe' '</LINKS>' \
        >"$work/pkg/KVXset.dat"
    rm -rf "$work/pkg-before"
    if [ -n "${SETUP_BEFORE:-}" ]; then
        mkdir -p "$work/pkg-before"
        ln -s "$work/pkg/payload" "$work/pkg-before/payload"
        cp "$SETUP_BEFORE" "$work/pkg-before/Setup.exe"
        cp "$work/pkg/KVXset.dat" "$work/pkg/bp-kvxsetflag.dat" "$work/pkg-before/"
    fi
    cat >"$work/peer/peer.nsi" <<EOF
Unicode true
SetCompress off
Name "Bench Peer"
OutFile "$work/peer/peer.exe"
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
    makensis -V1 "$work/peer/peer.nsi" >/dev/null
}

# One contender in a fresh prefix: install, and uninstall where it has one.
# Appends "payload contender phase seconds peak-bytes exit-code" lines.
run_contender() {  # payload contender
    local prefix=$work/prefix-$2 line
    rm -rf "$prefix"
    cp -a "$base_prefix" "$prefix"
    export WINEPREFIX=$prefix
    wineserver -p
    wine "$work/install_bench.exe" --warm  # the server, its services and the desktop are up
    local bench='B:\install_bench.exe'
    case $2 in
        copy) line=$(wine "$bench" --time "$bench --copy B:\\pkg\\payload \"C:\\Program Files\\Bench Copy\"") ;;
        peer) line=$(wine "$bench" --time "B:\\peer\\peer.exe /S /D=C:\\Program Files\\Bench Peer") ;;
        setup) line=$(wine "$bench" --time "B:\\pkg\\Setup.exe /SILENT /D=\"C:\\Program Files\\Bench Probe\"") ;;
        before) line=$(wine "$bench" --time "B:\\pkg-before\\Setup.exe /SILENT /D=\"C:\\Program Files\\Bench Probe\"") ;;
    esac
    echo "$1 $2 install ${line//$'\r'/}" >>"$results"
    case $2 in
        peer) line=$(wine "$bench" --uninstall BenchPeer "/S _?=C:\\Program Files\\Bench Peer") ;;
        setup | before) line=$(wine "$bench" --uninstall "Bench Probe 1.0" /AUTO) ;;
        *) line="" ;;
    esac
    [ -z "$line" ] || echo "$1 $2 uninstall ${line//$'\r'/}" >>"$results"
    wineserver -k
    wineserver -w
    rm -rf "$prefix"
}

read -r -a contenders <<<"${CONTENDERS:-copy peer setup}"
[ -z "${SETUP_BEFORE:-}" ] || contenders+=(before)
for payload in "${payloads[@]}"; do
    echo "== $(payload_spec "$payload" | cut -d' ' -f5-): making the packages" >&2
    make_packages "$payload"
    stat -c %s "$work/peer/peer.exe" >"$work/peer-$payload.size"
    for ((r = 0; r < rounds; ++r)); do
        for ((k = 0; k < ${#contenders[@]}; ++k)); do
            contender=${contenders[$(((r + k) % ${#contenders[@]}))]}
            run_contender "$payload" "$contender"
            tail -n 2 "$results" | grep "^$payload $contender" | sed 's/^/   /' >&2
        done
    done
done

echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$results" "${payloads[@]}" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
titles = {"mixed": "2,000 x 4 KB + 10 x 20 MB", "small": "20,000 x 1 KB",
          "start": "1 file of 1 KB (start-up)", "scale": "100,000 x 1 KB"}
files = {"mixed": 2010, "small": 20000, "start": 1, "scale": 100000}
def med(payload, who, phase, col):
    v = [float(r[col]) for r in rows if r[:3] == [payload, who, phase] and len(r) > 5]
    return statistics.median(v) if v else None
def bad(payload):
    return [r for r in rows if r[0] == payload and len(r) > 5 and r[5] != "0"]
print(f"{'payload':28} {'copy s':>8} {'peer s':>8} {'setup s':>8} {'setup/copy':>10} {'setup/peer':>10} "
      f"{'peer un s':>9} {'setup un s':>10} {'un s/p':>7} {'peak MB c/p/s':>16} {'setup ms/1000 files':>19}")
for p in sys.argv[2:]:
    c, n, s = (med(p, w, "install", 3) for w in ("copy", "peer", "setup"))
    nu, su = med(p, "peer", "uninstall", 3), med(p, "setup", "uninstall", 3)
    peaks = "/".join(f"{(med(p, w, 'install', 4) or 0) / 1048576:.0f}" for w in ("copy", "peer", "setup"))
    f = lambda x: f"{x:.2f}" if x is not None else "-"
    r = lambda a, b: f"{a / b:.2f}x" if a and b else "-"
    per = f"{1000 * s / files[p]:.1f}" if s and files[p] >= 1000 else "-"
    print(f"{titles[p]:28} {f(c):>8} {f(n):>8} {f(s):>8} {r(s, c):>10} {r(s, n):>10} {f(nu):>9} {f(su):>10} "
          f"{r(su, nu):>7} {peaks:>16} {per:>19}")
    b, bu = med(p, "before", "install", 3), med(p, "before", "uninstall", 3)
    if b:
        print(f"{'  before (SETUP_BEFORE)':28} {'':>8} {'':>8} {f(b):>8} {r(b, c):>10} {r(b, n):>10} {'':>9} {f(bu):>10} "
              f"{r(bu, nu):>7} {(med(p, 'before', 'install', 4) or 0) / 1048576:>16.0f} "
              f"{(f'{1000 * b / files[p]:.1f}' if files[p] >= 1000 else '-'):>19}")
    for row in bad(p):
        print("   non-zero exit code:", " ".join(row))
EOF
echo
echo "shipped programs:"
[ -z "${SETUP_EXE:-}" ] || printf '  %-28s %9d bytes\n' "SETUP_EXE" "$(stat -c %s "$SETUP_EXE")"
[ -z "${SETUP_BEFORE:-}" ] || printf '  %-28s %9d bytes\n' "SETUP_BEFORE" "$(stat -c %s "$SETUP_BEFORE")"
for exe in "$build"/ship/bin/*.exe; do printf '  %-28s %9d bytes\n' "$(basename "$exe")" "$(stat -c %s "$exe")"; done
for payload in "${payloads[@]}"; do
    printf '  %-28s %9d bytes\n' "NSIS peer ($payload)" "$(cat "$work/peer-$payload.size")"
done
