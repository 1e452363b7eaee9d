// The elevation shield on a button whose action asks for administrator
// rights (Windows Vista and later draw it beside the caption).
#pragma once

#include <windows.h>

namespace controls {

// Shows or removes the shield; false where the button cannot draw one
// (before Windows Vista, or without the version 6 common controls).
bool SetElevationShield(HWND button, bool shown);

}  // namespace controls
