#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.  Safe to run
# again: it does nothing when everything is already there.
set -euo pipefail

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64-win32 mingw-w64-tools cmake ninja-build googletest python3 fonts-dejavu-core fonts-liberation fonts-ipafont-gothic fonts-wqy-microhei
          wine wine32:i386 wine64 xvfb xauth x11-utils x11-apps imagemagick locales
          clang libclang-rt-14-dev nsis libz-mingw-w64-dev osslsigncode openssl)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
