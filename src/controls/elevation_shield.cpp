#include "controls/elevation_shield.h"

#include <commctrl.h>

namespace controls {

namespace {
// commctrl.h hides it below Vista's _WIN32_WINNT.
constexpr UINT kSetShield = 0x1600 + 0x000C;  // BCM_FIRST + 12: BCM_SETSHIELD
}  // namespace

bool SetElevationShield(HWND button, bool shown) {
    // Older buttons answer 0 to a message they do not know; the version 6
    // button answers 1.
    return ::SendMessageW(button, kSetShield, 0, shown ? TRUE : FALSE) != 0;
}

}  // namespace controls
