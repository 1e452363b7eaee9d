/*
 * Turns Alt+F12 and Alt+F11 into a request after telling the user in a message box what will
 * happen. A key without Alt, or any other key, gives no request. Alt+F12 sets keepLog, and Alt+F11
 * sets restorePoint by the Windows version in facts.
 */
#include "ui/hidden_keys.h"

namespace ui {

std::optional<HiddenKeyRequest> HandleHiddenKey(HWND owner, WPARAM key, bool alt, const HiddenKeyFacts& facts) {
    // Both keys need Alt, so a bare F12 or F11 gives nothing.
    if (!alt || (key != VK_F12 && key != VK_F11)) return std::nullopt;
    HiddenKeyRequest request;
    // The named log gets a -Patch suffix only when facts.patch is set. restorePoint stays empty,
    // so the caller can tell which key came.
    if (key == VK_F12) {
        ::MessageBoxW(owner,
                      (L"The installation log file will be preserved and will be opened when the installer closes. "
                       L"Upon a seemingly successful install, it will be located in the folder you choose to install "
                       L"to as filename KVXLastInstallLog" +
                       std::wstring(facts.patch ? L"-Patch" : L"") +
                       L".txt. If install fails, you will find the log in either the temp folder, the folder where "
                       L"Setup.exe is located, or the program folder, named as Install Log-" +
                       facts.programName + L".txt.")
                          .c_str(),
                      L"Information", MB_OK | MB_ICONINFORMATION);
        request.keepLog = true;
        return request;
    }
    const wchar_t* text;
    // For example, 6.2 and 10.0 take this branch, while 6.1 and 5.1 take the next. Both 5.0 and
    // any 4.x get false rather than empty, so the key still counts as handled.
    if (facts.osMajor > 6 || (facts.osMajor == 6 && facts.osMinor >= 2)) {
        text = L"An attempt will be made to create a System Restore point prior to install, but note that it "
               L"may not be created if one was previously created within the last 24 hours. This is 'by design' "
               L"functionality of Windows 8 and greater OS's.";
        request.restorePoint = true;
    } else if (facts.osMajor > 4 && !(facts.osMajor == 5 && facts.osMinor == 0)) {
        text = L"An attempt will be made to create a System Restore point prior to install.";
        request.restorePoint = true;
    } else {
        text = L"Your version of Windows does not support System Restore.";
        request.restorePoint = false;
    }
    ::MessageBoxW(owner, text, L"Information", MB_OK | MB_ICONINFORMATION);
    return request;
}

}  // namespace ui
