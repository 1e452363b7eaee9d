/*
 * Asks Windows about version-dependent features and sets per-process or per-user behaviour, each
 * guarded by the version numbers in the session's operating-system record, so
 * IdentifyOperatingSystem must run before the others.
 */
#include "session/system_facts.h"

#include "base/dynamic_api.h"
#include "base/text.h"
#include "prerequisites/os_identify.h"

namespace session {

void IdentifyOperatingSystem(Session& s) {
    s.os = prerequisites::IdentifyOperatingSystem(s.OsDiag);
}

void ReadVisualStylesAndDep(Session& s) {
    s.VisualStyles = s.os.OsMajor > 5 || (s.os.OsMajor == 5 && s.os.OsMinor >= 1);
    if (s.os.OsMajor <= 4) return;
    // Vista SP1 and later; older systems report "unknown" (2).
    using GetSystemDepPolicyFn = int(WINAPI*)();
    auto getPolicy = base::ResolveSystem<GetSystemDepPolicyFn>(L"kernel32.dll", "GetSystemDEPPolicy");
    if (getPolicy == nullptr) {
        s.DepPolicy = 2;
        return;
    }
    int policy = getPolicy();
    // Policies 0 and 2 record 0, 1 and 3 record 1, and any other value records 2.
    s.DepPolicy = (policy == 0 || policy == 2) ? 0 : (policy == 1 || policy == 3) ? 1 : 2;
}

void MarkCompatibilityAssistantDone(const Session& s) {
    if (!(s.os.OsMajor == 6 && s.os.OsMinor == 1 && s.os.ServicePackMajor == 0)) return;
    HKEY key = nullptr;
    // Creates the key if it is missing; if that fails nothing is written.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER,
                          L"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\APPCOMPATFLAGS\\"
                          L"COMPATIBILITY ASSISTANT\\PERSISTED",
                          0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD one = 1;
    // The value is named by the program's full path and set to 1.
    const std::wstring program = base::JoinPath(s.ExeFolder, s.ExeName + L".exe");
    ::RegSetValueExW(key, program.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                     sizeof one);
    ::RegCloseKey(key);
}

void DisableWindowGhosting(const Session& s) {
    // True for 5.1 with a service pack and anything later; 5.0 and plain 5.1 skip the call.
    const bool supported = s.os.OsMajor > 5 || (s.os.OsMajor == 5 && s.os.OsMinor > 1) ||
                           (s.os.OsMajor == 5 && s.os.OsMinor == 1 && s.os.ServicePackMajor > 0);
    if (!supported) return;
    using DisableGhostingFn = void(WINAPI*)();
    // Looked up at run time, so a system without the export simply keeps ghosting.
    if (auto disable = base::ResolveSystem<DisableGhostingFn>(L"user32.dll",
                                                             "DisableProcessWindowsGhosting"))
        disable();
}

}  // namespace session
