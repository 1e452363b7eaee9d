#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds, fuzzes the readers of
# untrusted text for a few seconds each (natively, replaying their corpora),
# and runs every test under Wine in a private prefix on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --with-tests
scripts/fuzz.sh short
. scripts/wine-env.sh
wine_env_start
ctest --test-dir "${BUILD_ROOT:-build}/test" --output-on-failure -j2 "$@"
