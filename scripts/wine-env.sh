# Sourced by the test and demo scripts: a private Wine prefix made fresh for
# this run (never the developer's own), a virtual display, and the traps of
# running Wine headless taken care of.  Call wine_env_start, then
# wine_env_stop when done (the EXIT trap also does it).

wine_env_start() {
    export WINEDEBUG=-all
    export WINEARCH=win64
    WINE_ENV_DIR=$(mktemp -d /tmp/kvxsetup-wine.XXXXXX)
    export WINEPREFIX="$WINE_ENV_DIR/prefix"

    # The display has to exist before the first Wine process starts, or
    # windows of this wineserver's life never appear.
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

    wine_prefix_init
    wine_private_user_folders
    wine_small_drive
    trap wine_env_stop EXIT
}

# Wine links the user's Desktop, Documents and the like to the Linux home,
# which every prefix on this machine shares: the prefix gets folders of its
# own, so that what other runs put there is not taken for this run's doing.
wine_private_user_folders() {
    local link
    for link in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
        if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
    done
}

# Makes the prefix that WINEPREFIX and WINEARCH name and keeps its server
# running; DISPLAY must be set already.  Used by wine_env_start and by the
# tests that need a prefix of another kind.
wine_prefix_init() {
    wine wineboot --init </dev/null >/dev/null 2>&1
    wineserver -w
    # An unhandled exception must not open a modal dialog that hangs a test.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1
    # Windows always has Arial and Tahoma, and the program's language choice
    # depends on them (a language whose font is missing falls back to
    # English).  Without Windows' fonts, Wine offers them as replacement
    # names of a font the machine has.
    # Liberation Sans has Arial's metrics, so the forms' text takes the room
    # it takes on Windows; the Japanese UI font gets the IPA P Gothic face.
    local reg
    reg="$(dirname "$WINEPREFIX")/fonts.reg"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"Arial"="Liberation Sans"' '"Tahoma"="DejaVu Sans"' \
        '"ＭＳ Ｐゴシック"="IPAPGothic"' | iconv -f UTF-8 -t UTF-16 > "$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
    # wineserver -p fails while the server that reg started still lingers.
    wineserver -w
    # Keep one wineserver (and its service processes) alive for the whole
    # run, started outside ctest so no test inherits their output pipes.
    wineserver -p
    wine wineboot </dev/null >/dev/null 2>&1
}

# A 20 MB drive S: for the full-drive tests, where this machine lets us mount
# one (root, or a container allowed to); the tests skip without it.
wine_small_drive() {
    WINE_SMALL_DRIVE_DIR="$WINE_ENV_DIR/small-drive"
    mkdir -p "$WINE_SMALL_DRIVE_DIR"
    if mount -t tmpfs -o size=20m tmpfs "$WINE_SMALL_DRIVE_DIR" 2>/dev/null; then
        ln -s "$WINE_SMALL_DRIVE_DIR" "$WINEPREFIX/dosdevices/s:"
        export KVX_SMALL_DRIVE="S:"
    else
        WINE_SMALL_DRIVE_DIR=""
    fi
}

wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "${WINE_SMALL_DRIVE_DIR:-}" ]; then umount "$WINE_SMALL_DRIVE_DIR" 2>/dev/null || true; fi
    WINE_SMALL_DRIVE_DIR=""
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
    if [ -n "${WINE_ENV_DIR:-}" ] && [ -z "${KEEP_WINE_PREFIX:-}" ]; then rm -rf "$WINE_ENV_DIR"; fi
    XVFB_PID=""; WINE_ENV_DIR=""
}

# Linux path -> the same file as a Windows path inside the prefix's C: drive.
wine_c_drive() { echo "$WINEPREFIX/drive_c"; }
