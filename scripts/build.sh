#!/usr/bin/env bash
# Builds the shipped programs (win32 thread model, nothing newer than XP in
# their imports) into build/ship, and the test programs (posix thread model,
# which GoogleTest needs) into build/test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# BUILD_ROOT lets several work trees or checkouts build side by side.
build=${BUILD_ROOT:-build}

cmake -S . -B "$build/ship" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DMINGW_THREADS=win32 >/dev/null
cmake --build "$build/ship"

if [ "${1:-}" = "--with-tests" ]; then
    cmake -S . -B "$build/test" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DMINGW_THREADS=posix \
          -DSETUP_BUILD_TESTS=ON -DSHIPPED_DIR="$root/$build/ship/bin" >/dev/null
    cmake --build "$build/test"
fi
