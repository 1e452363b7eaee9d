#!/usr/bin/env bash
# The end-to-end core (the sample installed silently and through the wizard
# and removed again, a rollback after a failure, the registry round trip,
# the shipped languages) in a throw-away prefix that claims one Windows
# version, 64- or 32-bit (a 32-bit prefix has no WOW64, no Program Files
# (x86) and no registry views).  The suite's own prefix stays untouched.
# Usage: windows_matrix_test.sh <win64|win32> <winxp|win7|win81|win10> <e2e_tests.exe>
# (MATRIX_FILTER, a GoogleTest filter, runs other tests instead of the core.)
set -euo pipefail
arch=$1 version=$2 tests=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-env.sh"

work=$(mktemp -d /tmp/kvx-matrix.XXXXXX)
export WINEPREFIX="$work/prefix" WINEARCH=$arch WINEDEBUG=-all
cleanup() {
    # The prefix's server is kept alive for the whole test (wine_prefix_warm)
    # and would never end by itself: it is ended with what still runs in it
    # (an uninstaller's clean-up copy, say).  None of them holds this test's
    # output: the test program writes into a file of its own.
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

started=$(date +%s)
# One prefix of each kind (64- and 32-bit) is made per run and copied for
# each Windows version: wineboot takes a quarter of a minute, a copy a few
# seconds.  Without the run's folder (by hand) the prefix is made here.
if [ -n "${WINE_LANES_DIR:-}" ]; then
    template="$WINE_LANES_DIR/matrix-$arch"
    (
        flock 9
        if [ ! -d "$template/prefix" ]; then
            mkdir -p "$template"
            WINEPREFIX="$template/prefix" wine_prefix_make
            WINEPREFIX="$template/prefix" wine_private_user_folders
        fi
    ) 9>"$WINE_LANES_DIR/matrix-$arch.lock"
    cp -a "$template/prefix" "$WINEPREFIX"
    wine_prefix_warm
else
    wine_prefix_init
    wine_private_user_folders
fi
if [ "$arch" = win64 ] && [ "$version" = winxp ]; then
    # A 64-bit prefix cannot be Windows XP as a whole (it would be XP x64,
    # 5.2): the setup programs claim 32-bit XP on their own, and so does the
    # test program, which asks what Windows the setup sees.
    for program in Setup.exe SetupFaults.exe "$(basename "$tests")"; do
        wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program" /v Version /t REG_SZ /d winxp /f \
            </dev/null >/dev/null 2>&1
    done
else
    wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d "$version" /f </dev/null >/dev/null 2>&1
fi
echo "prefix $arch $version ready in $(( $(date +%s) - started )) s"

# The wizard's pictures go beside the suite's, in a folder of this kind's own.
shots="$(cd "$(dirname "$tests")/.." && pwd)/screenshots/matrix-${version}_$arch"
mkdir -p "$shots"
export KVX_SCREENSHOT_DIR="Z:${shots//\//\\}"

core=${MATRIX_FILTER:-'SamplePackage.*:RoundTrip.UninstallString*:RegistryRoundTrip.*:Journal.AFailureAtAnyStep*'}
core+=':ShippedLanguageResource.*'
status=0
wine "$tests" --gtest_filter="$core" --gtest_brief=1 </dev/null >"$work/output" 2>&1 || status=$?
cat "$work/output"
echo "done in $(( $(date +%s) - started )) s"
exit "$status"
