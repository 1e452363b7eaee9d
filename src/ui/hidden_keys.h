// The hidden keys of the wizard and the patch dialog: Alt+F12 keeps the
// installation log and opens it at the end, Alt+F11 asks for a System
// Restore point before installing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ui {

struct HiddenKeyFacts {
    bool patch = false;  // a patch applied as a patch: its log has its own name
    std::wstring programName;
    int osMajor = 0, osMinor = 0;
};

// What the user asked for with a hidden key.
struct HiddenKeyRequest {
    bool keepLog = false;                 // keep the log and open it at the end
    std::optional<bool> restorePoint;     // a restore point wanted (false: this Windows has none)
};

// Acts on Alt+F12 or Alt+F11, telling the user in a message box owned by
// `owner`; nothing for any other key.
std::optional<HiddenKeyRequest> HandleHiddenKey(HWND owner, WPARAM key, bool alt, const HiddenKeyFacts& facts);

}  // namespace ui
