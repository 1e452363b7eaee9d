#include "ui/hidden_keys.h"

#include <string>

namespace ui {

bool HandleHiddenKey(session::Session& s, HWND owner, WPARAM key, bool alt) {
    if (!alt || (key != VK_F12 && key != VK_F11)) return false;
    if (key == VK_F12) {
        const bool patch = s.InstallType == L"Patch" && s.DeclaredInstallType == L"Patch";
        ::MessageBoxW(owner,
                      (L"The installation log file will be preserved and will be opened when the installer closes. "
                       L"Upon a seemingly successful install, it will be located in the folder you choose to install "
                       L"to as filename KVXLastInstallLog" +
                       std::wstring(patch ? L"-Patch" : L"") +
                       L".txt. If install fails, you will find the log in either the temp folder, the folder where "
                       L"Setup.exe is located, or the program folder, named as Install Log-" +
                       s.ProgramName + L".txt.")
                          .c_str(),
                      L"Information", MB_OK | MB_ICONINFORMATION);
        s.KeepLogFile = true;
        s.ShowLogAtExit = true;
    } else {
        const wchar_t* text;
        if (s.os.OsMajor > 6 || (s.os.OsMajor == 6 && s.os.OsMinor >= 2)) {
            text = L"An attempt will be made to create a System Restore point prior to install, but note that it "
                   L"may not be created if one was previously created within the last 24 hours. This is 'by design' "
                   L"functionality of Windows 8 and greater OS's.";
            s.RestorePointRequested = true;
        } else if (s.os.OsMajor > 4 && !(s.os.OsMajor == 5 && s.os.OsMinor == 0)) {
            text = L"An attempt will be made to create a System Restore point prior to install.";
            s.RestorePointRequested = true;
        } else {
            text = L"Your version of Windows does not support System Restore.";
            s.RestorePointRequested = false;
            s.RestorePointRefused = true;
        }
        ::MessageBoxW(owner, text, L"Information", MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

}  // namespace ui
