#!/usr/bin/env bash
# Builds everything and runs the bundled sample package's installation (and,
# once the uninstaller exists, its removal) under Wine in a throw-away
# prefix, printing what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
bin="$PWD/${BUILD_ROOT:-build}/ship/bin"
. scripts/wine-env.sh
wine_env_start

c="$(wine_c_drive)"
pkg="$c/SamplePackage"
mkdir -p "$pkg"
cp -r samples/package/. "$pkg/"
cp "$bin/Setup.exe" "$pkg/"
cp "$bin/HelloApp.exe" "$pkg/files/"
cp "$bin/run-and-wait.exe" "$c/"

section() { printf '\n== %s ==\n' "$1"; }
run() { wine 'C:\run-and-wait.exe' "$@" 2>/dev/null | tr -d '\r'; }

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
    echo "  (no files installed: the install phases are not built yet)"
fi

log=$(find "$c" -name 'Install Log-*.txt' 2>/dev/null | head -n1)
if [ -n "$log" ]; then
    section "Installation log ($log)"
    sed 's/^/  /' "$log" | tr -d '\r' | head -n 60
fi

section "Add/Remove Programs"
entries=$(wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -i 'hello' || true)
echo "${entries:-  (no entry)}"
