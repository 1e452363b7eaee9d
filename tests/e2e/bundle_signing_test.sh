#!/usr/bin/env bash
# A one-file package signed with Authenticode after it was made: the
# signature verifies with osslsigncode, the signed file still installs the
# sample (the bootstrapper finds its archive before the signature), and a
# signed file changed afterwards fails both the signature and the
# bootstrapper's own check.
#
# Usage: bundle_signing_test.sh <folder of the shipped programs> <sample package folder>
# Needs the suite's WINEPREFIX and DISPLAY (scripts/wine-env.sh).
set -euo pipefail
ship=$1
sample=$2
: "${WINEPREFIX:?run inside the test environment of scripts/wine-env.sh}"
export WINEDEBUG=-all

c="$WINEPREFIX/drive_c"
work="$c/kvxtests/signing-$$"
rm -rf "$work"
mkdir -p "$work/src" "$work/package/files" "$work/keys" "$work/temp"
trap 'rm -rf "$work"' EXIT
cp -r "$sample/files/." "$work/package/files/"
cp "$ship/HelloApp.exe" "$work/package/files/"
cp "$ship/Setup.exe" "$sample/KVXset.dat" "$work/src/"
cp "$ship/package-tool.exe" "$ship/KVXBootstrap.exe" "$ship/run-and-wait.exe" "$work/"
w='C:\kvxtests\signing-'$$
fail() { echo "FAIL: $*"; exit 1; }

wine "$w\\package-tool.exe" embed --setup "$w\\src\\Setup.exe" --out "$w\\package\\Setup.exe" \
    --definition "$w\\src\\KVXset.dat" >/dev/null 2>&1 || fail "embed"
wine "$w\\package-tool.exe" bundle "$w\\package" >/dev/null 2>&1 || fail "bundle"
bundle="$work/HelloSample-1.0-Setup.exe"
[ -f "$bundle" ] || fail "no bundle made"

# A throw-away code-signing certificate, as a package author's .pfx.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KVX Test Publisher" \
    -keyout "$work/keys/key.pem" -out "$work/keys/cert.pem" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/keys/key.pem" -in "$work/keys/cert.pem" -passout pass:test \
    -out "$work/keys/cert.pfx" >/dev/null 2>&1
osslsigncode sign -pkcs12 "$work/keys/cert.pfx" -pass test -n "Hello Sample" -h sha256 \
    -in "$bundle" -out "$work/Signed-Setup.exe" >/dev/null || fail "osslsigncode sign"
osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/Signed-Setup.exe" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt"; fail "the signed bundle does not verify"; }
echo "signed bundle verifies"

# Installed silently from the signed file, with the temporary folder of its own.
run() { TMP="$w\\temp" TEMP="$w\\temp" wine "$w\\run-and-wait.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
out=$(run "$w\\Signed-Setup.exe" /SILENT /NOAUTORUN "/D=$w\\installed")
[ "$out" = "exit code 0" ] || fail "the signed bundle installs: $out"
[ -f "$work/installed/HelloApp.exe" ] || fail "HelloApp.exe installed"
! compgen -G "$work/temp/KVXBS-*" >/dev/null || fail "the unpacked folder is gone"
echo "signed bundle installs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello Sample 1.0'
command=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
uninstaller=$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)".*/\1/p')
definition=$(printf '%s' "$command" | sed -n 's/^"[^"]*" "\([^"]*\)".*/\1/p')
out=$(run "$uninstaller" "$definition" /AUTO)
[ "$out" = "exit code 0" ] || fail "removal: $out"
for _ in $(seq 1 100); do [ -e "$work/installed" ] || break; sleep 0.2; done
[ ! -e "$work/installed" ] || fail "the installation folder is gone after the removal"
rm -rf "$c/users/$(id -un)/AppData/Roaming/Hello Sample"

# One byte changed inside the signed archive: neither the signature nor the
# bootstrapper accepts it.
cp "$work/Signed-Setup.exe" "$work/Changed-Setup.exe"
size=$(stat -c %s "$bundle")
printf '\x5a' | dd of="$work/Changed-Setup.exe" bs=1 seek=$((size - 3000)) conv=notrunc 2>/dev/null
if osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/Changed-Setup.exe" >/dev/null 2>&1; then
    fail "a changed signed bundle still verifies"
fi
out=$(run "$w\\Changed-Setup.exe" /SILENT /NOAUTORUN "/D=$w\\installed")
[ "$out" = "exit code 1" ] || fail "a changed signed bundle is refused: $out"
[ ! -e "$work/installed" ] || fail "nothing installed from a changed bundle"
echo "changed signed bundle refused"
echo "PASS"
