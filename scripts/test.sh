#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds, and runs every test
# under Wine in a private prefix on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --with-tests
. scripts/wine-env.sh
wine_env_start
ctest --test-dir "${BUILD_ROOT:-build}/test" --output-on-failure -j2 "$@"
