/*
 * Restarts Windows for the installation. RestartComputer enables the shutdown privilege on the NT
 * family, then asks for a reboot. WindowsRestartSystem performs both steps with the Win32 token
 * and shutdown calls, while the decision between them accepts any RestartSystem.
 */
#include "prerequisites/restart.h"

#include <windows.h>

#include "base/handles.h"

namespace prerequisites {

bool WindowsRestartSystem::EnableShutdownPrivilege() {
    base::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            token.put()))
        return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        return false;
    // AdjustTokenPrivileges succeeds even when the account lacks the
    // privilege; only the last error tells.
    ::SetLastError(ERROR_SUCCESS);
    if (!::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr))
        return false;
    // The call can return success yet assign nothing, so ERROR_NOT_ALL_ASSIGNED is what shows that
    // the account lacks the privilege.
    return ::GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

bool WindowsRestartSystem::RequestRestart() {
    // The reason flags mark the reboot as planned and caused by an application installation.
    // Without EWX_FORCE, running applications are not forced closed.
    return ::ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION |
                                           SHTDN_REASON_MINOR_INSTALLATION |
                                           SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

bool RestartComputer(const OsInfo& os, RestartSystem& system) {
    // Outside the NT family no privilege step is taken. When the privilege step fails,
    // RequestRestart is never called.
    if (os.OsIsNt && !system.EnableShutdownPrivilege()) return false;
    return system.RequestRestart();
}

// This form runs the real Windows steps.
bool RestartComputer(const OsInfo& os) {
    WindowsRestartSystem system;
    return RestartComputer(os, system);
}

}  // namespace prerequisites
