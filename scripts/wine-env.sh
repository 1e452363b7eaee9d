# Sourced by the test and demo scripts: a private Wine prefix made fresh for
# this run (never the developer's own), a virtual display, and the traps of
# running Wine headless taken care of.  Call wine_env_start, then
# wine_env_stop when done (the EXIT trap also does it).  wine_env_start N
# also makes N lanes for end-to-end tests run side by side (see
# wine_lanes_make); without lanes they take turns in the one prefix.

wine_env_start() {
    export WINEDEBUG=-all
    export WINEARCH=win64
    WINE_ENV_DIR=$(mktemp -d /tmp/kvxsetup-wine.XXXXXX)
    export WINEPREFIX="$WINE_ENV_DIR/prefix"
    XVFB_PIDS=() WINE_SMALL_DRIVE_DIRS=() WINE_LANE_PREFIXES=()
    trap wine_env_stop EXIT

    wine_display_start
    wine_prefix_make
    wine_private_user_folders
    # The lanes are copies of the prefix as it stands now, the registry
    # written out by the server's exit: the template is made once per run.
    if [ "${1:-0}" -gt 0 ]; then wine_lanes_make "$1"; fi
    wine_small_drive "$WINEPREFIX" "$WINE_ENV_DIR/small-drive"
    wine_prefix_warm
}

# Starts a virtual display of its own and points DISPLAY at it.  The display
# has to exist before the first Wine process of a prefix starts, or windows
# of that wineserver's life never appear.
wine_display_start() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PIDS+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

# End-to-end tests run in lanes, one test per lane at a time: lane<i> under
# WINE_ENV_DIR has its own copy of the prefix, its own wineserver, its own
# display (a wizard in one lane never takes the keyboard focus from the
# other's) and its own small drive.  ctest hands out the lanes as the
# resource "wine_lane" (WINE_LANES_FILE, for ctest's resource option), and
# scripts/wine-lane.sh puts each test into the lane it was given.
wine_lanes_make() {
    local count=$1 i lane ids=()
    local template=$WINEPREFIX saved_display=$DISPLAY
    for ((i = 0; i < count; i++)); do
        lane="$WINE_ENV_DIR/lane$i"
        mkdir -p "$lane"
        # A real copy: with hard links one lane's writes would reach the other.
        cp -a "$template" "$lane/prefix"
        WINE_LANE_PREFIXES+=("$lane/prefix")
        export WINEPREFIX="$lane/prefix"
        wine_display_start
        echo "$DISPLAY" >"$lane/display"
        wine_small_drive "$WINEPREFIX" "$lane/small-drive"
        wine_prefix_warm
        ids+=("{\"id\": \"$i\", \"slots\": 1}")
    done
    export WINEPREFIX=$template DISPLAY=$saved_display
    export WINE_LANES_DIR=$WINE_ENV_DIR
    export WINE_LANES_FILE="$WINE_ENV_DIR/lanes.json"
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine_lane": [%s]}]}\n' \
        "$(IFS=,; echo "${ids[*]}")" >"$WINE_LANES_FILE"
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
    wine_prefix_make
    wine_prefix_warm
}

# The prefix made and set up, its server gone (so its registry is on disk).
wine_prefix_make() {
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
}

wine_prefix_warm() {
    # Keep one wineserver (and its service processes) alive for the whole
    # run, started outside ctest so no test inherits their output pipes.
    wineserver -p
    wine wineboot </dev/null >/dev/null 2>&1
}

# A 20 MB drive S: of the prefix given, for the full-drive tests, where this
# machine lets us mount one (root, or a container allowed to); the tests skip
# without it.  Every prefix has a drive of its own, so that lanes never fill
# each other's.
wine_small_drive() {  # <prefix> <mount folder>
    mkdir -p "$2"
    if mount -t tmpfs -o size=20m tmpfs "$2" 2>/dev/null; then
        WINE_SMALL_DRIVE_DIRS+=("$2")
        ln -s "$2" "$1/dosdevices/s:"
        export KVX_SMALL_DRIVE="S:"
    fi
}

wine_env_stop() {
    local prefix dir pid
    for prefix in ${WINEPREFIX:+"$WINEPREFIX"} ${WINE_LANE_PREFIXES[@]+"${WINE_LANE_PREFIXES[@]}"}; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    for dir in ${WINE_SMALL_DRIVE_DIRS[@]+"${WINE_SMALL_DRIVE_DIRS[@]}"}; do
        umount "$dir" 2>/dev/null || true
    done
    for pid in ${XVFB_PIDS[@]+"${XVFB_PIDS[@]}"}; do
        kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
    done
    if [ -n "${WINE_ENV_DIR:-}" ] && [ -z "${KEEP_WINE_PREFIX:-}" ]; then rm -rf "$WINE_ENV_DIR"; fi
    XVFB_PIDS=() WINE_SMALL_DRIVE_DIRS=() WINE_LANE_PREFIXES=() WINE_ENV_DIR=""
}

# Linux path -> the same file as a Windows path inside the prefix's C: drive.
wine_c_drive() { echo "$WINEPREFIX/drive_c"; }
