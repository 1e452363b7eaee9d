#!/usr/bin/env bash
# Wizard response benchmark: one large file (1.5 GB unless given, sparse so
# that it is made at once) installed through the wizard while a probe sends
# the window WM_NULL again and again.  Prints the longest answer time while
# the file is copied and the progress bar positions seen, and for comparison
# the idle wizard's answers and how long a plain program's thread waits
# beside a copy of the same file (what the machine's load alone costs).
# Figures only: nothing passes or fails on time.
#
#   bench/wizard_response_bench.sh [megabytes, 1536 unless given]
# Needs build/ship and build/test (scripts/build.sh --with-tests);
# SETUP_EXE=<path> measures another Setup.exe instead of build/ship's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/${BUILD_ROOT:-build}
megabytes=${1:-1536}

# shellcheck source=../scripts/wine-env.sh
. scripts/wine-env.sh
wine_env_start
work=$WINEPREFIX/drive_c/kvxbench
finish() { rm -rf "$work"; wine_env_stop; }
trap finish EXIT
mkdir -p "$work/pkg"
cp "${SETUP_EXE:-$build/ship/bin/Setup.exe}" "$work/pkg/Setup.exe"
: >"$work/pkg/bp-kvxsetflag.dat"
printf '%s\r\n' '<PROGRAMINFO>' 'NAME:Response Probe' 'VERSION:1.0' '</PROGRAMINFO>' \
    '<INSTALL>' '\large.bin<TO><PROGRAMFOLDER>\large.bin' '</INSTALL>' >"$work/pkg/KVXset.dat"
truncate -s "${megabytes}M" "$work/pkg/large.bin"
df -h "$work" | tail -1 | awk '{print "free space where it installs: " $4}'
wine "$build/test/bin/wizard_response_bench.exe" 'C:\kvxbench\pkg\Setup.exe' 'C:\kvxbench\Response Probe' \
    large.bin $((megabytes * 1024 * 1024))
