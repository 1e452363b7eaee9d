// The hidden keys of the wizard and the patch dialog: Alt+F12 keeps the
// installation log and opens it at the end, Alt+F11 asks for a System
// Restore point before installing.
#pragma once

#include <windows.h>

#include "session/session.h"

namespace ui {

// Acts on Alt+F12 or Alt+F11 with its message box owned by `owner`; false
// for any other key.
bool HandleHiddenKey(session::Session& s, HWND owner, WPARAM key, bool alt);

}  // namespace ui
