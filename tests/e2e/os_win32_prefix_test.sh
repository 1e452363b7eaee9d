#!/usr/bin/env bash
# On 32-bit Windows the program must not believe it runs under WOW64.  Makes a
# throw-away 32-bit Wine prefix of its own (the suite's prefix is 64-bit and
# stays untouched), runs the probe there and checks what it reports.
# Usage: os_win32_prefix_test.sh <os_probe.exe>
set -euo pipefail
probe=$1

work=$(mktemp -d /tmp/kvx-win32prefix.XXXXXX)
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

wine wineboot --init </dev/null >/dev/null 2>&1
wineserver -w
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
wineserver -w
# Start the prefix's services now, with their output going nowhere, so that
# none of them inherits the output that ctest waits on.  The server only
# becomes persistent when none is running for the prefix yet.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1

if [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    echo "FAIL: the prefix is not a 32-bit one"; exit 1
fi
wine "$probe" </dev/null >"$work/report.txt" 2>/dev/null
cat "$work/report.txt"

fail=0
expect() {
    if ! grep -qx "$1" "$work/report.txt"; then echo "FAIL: expected $1"; fail=1; fi
}
expect 'is64=0'
expect 'nt=1'
expect 'producttype=1'
grep -q '^name=Windows ' "$work/report.txt" || { echo "FAIL: no name"; fail=1; }
exit $fail
