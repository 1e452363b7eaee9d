#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds, fuzzes the readers of
# untrusted text for a few seconds each (natively, replaying their corpora),
# and runs every test under Wine in a private prefix on a virtual display,
# the end-to-end tests in three lanes; ends with where the time went.
#
#   scripts/test.sh           the whole suite (the README's and CI's test command)
#   scripts/test.sh --quick   the inner loop: builds what changed (the shipped
#                             programs and the test programs), no fuzzing, the
#                             unit tests in one Wine process and the smoke set
#
# Further arguments go to ctest (-R, -L, --repeat ...).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
build=${BUILD_ROOT:-build}
quick=""
if [ "${1:-}" = "--quick" ]; then quick=1; shift; fi

if [ -n "$quick" ]; then
    if [ -f "$build/ship/build.ninja" ] && [ -f "$build/test/build.ninja" ]; then
        # The smoke set runs the shipped programs, so they are brought up to
        # date too; of the test tree only what the chosen tests run.
        cmake --build "$build/ship"
        cmake --build "$build/test" --target unit_tests e2e_tests
    else
        scripts/deps.sh
        scripts/build.sh --with-tests
    fi
    selection=(-L '^(quick|smoke)$')
else
    scripts/deps.sh
    scripts/build.sh --with-tests
    scripts/fuzz.sh short
    # Each unit test on its own; their one-process run is the inner loop's.
    selection=(-LE '^unit_whole$')
fi

. scripts/wine-env.sh
# Three lanes on two cores: an end-to-end test spends much of its time
# waiting for windows and for the programs it starts.
wine_env_start 3
junit="$PWD/$build/test/Testing/Temporary/last-run.xml"
status=0
ctest --test-dir "$build/test" --output-on-failure -j3 --resource-spec-file "$WINE_LANES_FILE" \
      --output-junit "$junit" "${selection[@]}" "$@" || status=$?
[ -n "$quick" ] || python3 scripts/test-costs.py "$build/test" "$junit" || true
elapsed=$(( $(date +%s) - started ))
echo "scripts/test.sh${quick:+ --quick}: $((elapsed / 60)) min $((elapsed % 60)) s"
exit "$status"
