#!/usr/bin/env bash
# Runs a test command (wine and a test program, or a test script that uses
# Wine) in the Wine lane ctest gave the test: the lane's own prefix, server
# and display (see wine_lanes_make in scripts/wine-env.sh).  A test given no
# lane (ctest run without the lanes' resources file, or no lanes made)
# runs in the suite's one prefix, and such tests take turns there.
# Usage: wine-lane.sh <command> [arguments...]
set -euo pipefail

lane=""
if [ -n "${WINE_LANES_DIR:-}" ]; then
    for ((group = 0; group < ${CTEST_RESOURCE_GROUP_COUNT:-0}; group++)); do
        given="CTEST_RESOURCE_GROUP_${group}_WINE_LANE"   # "id:1,slots:1"
        if [ -n "${!given:-}" ]; then
            lane=${!given#id:}
            lane=${lane%%,*}
        fi
    done
fi

if [ -n "$lane" ]; then
    export WINEPREFIX="$WINE_LANES_DIR/lane$lane/prefix"
    DISPLAY=$(cat "$WINE_LANES_DIR/lane$lane/display")
    export DISPLAY
    exec "$@"
fi

if [ -z "${WINEPREFIX:-}" ]; then exec "$@"; fi
# The lock is this script's alone: a program the test leaves behind must
# not hold up the next test.
exec 9>"$WINEPREFIX/.kvx-test-turn"
flock 9
status=0
"$@" 9>&- || status=$?
exit "$status"
