/*
 * Switches the thread to the kept user token and back, ending the run through FailImpersonation
 * when a switch fails outside the diagnostic run. s.Impersonating is set only from what the switch
 * actually did. ImpersonationScope pairs the two calls around one operation. Only the scope that
 * started impersonating ends it, so a scope opened while already impersonating leaves the state
 * alone.
 */
#include "engine/impersonation.h"

#include <string>

#include "base/exit_codes.h"
#include "definition/command_line.h"
#include "base/notices.h"

namespace engine {

namespace {

constexpr wchar_t kFailurePrefix[] =
    L"ERROR: An unexpected error occurred trying to install as an Administrator under your Non-Admin (i.e. "
    L"Standard) account.  Please re-run Setup from within an actual Administrator account.  (";

[[noreturn]] void FailImpersonation(RunState& s, const wchar_t* what, DWORD error, const wchar_t* silentShort) {
    // The Windows error number closes the message in parentheses, e.g. "...(Revert error: 6)" for
    // error 6.
    const std::wstring message = kFailurePrefix + std::wstring(what) + std::to_wstring(error) + L")";
    if (s.log.IsOpen()) {
        s.log.Write(L"");
        s.log.WriteEvent(L" - " + message);
    }
    base::Stop(s.notices, message, silentShort, base::kExitAdminRequired);
}

}  // namespace

void StartImpersonation(RunState& s) {
    const bool worked = s.UserToken != nullptr && ::ImpersonateLoggedOnUser(s.UserToken);
    const DWORD error = worked ? 0 : ::GetLastError();
    s.Impersonating = worked;
    // A diagnostic run tolerates the failure and leaves Impersonating false, so later scopes see
    // no impersonation.
    if (worked || definition::IsDiagnosticRun(s.CommandLine)) return;
    FailImpersonation(s, L"Impersonate error: ", error,
                      L"Administrator account required to install this. (Impersonate error under non-admin account)");
}

void EndImpersonation(RunState& s) {
    const bool worked = ::RevertToSelf() != FALSE;
    const DWORD error = worked ? 0 : ::GetLastError();
    if (worked) s.Impersonating = false;
    if (worked || definition::IsDiagnosticRun(s.CommandLine)) return;
    FailImpersonation(s, L"Revert error: ", error,
                      L"Administrator account required to install this. (Revert error under non-admin account)");
}

ImpersonationScope::ImpersonationScope(RunState& s)
    : s_(s), exceptionsAtStart_(std::uncaught_exceptions()) {
    if (!s.ImpersonateUser || s.Impersonating) return;
    if (s.InstallPhaseActive) s.log.WriteEvent(L" - Starting Impersonation");
    StartImpersonation(s);
    // False when the switch failed in a diagnostic run; the destructor then does nothing.
    started_ = s.Impersonating;
}

ImpersonationScope::~ImpersonationScope() noexcept(false) {
    if (!started_ || !s_.Impersonating) return;
    // More uncaught exceptions than at construction means an error is unwinding this scope.
    // EndImpersonation, whose failure ends the run, is then avoided and only the revert is tried.
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
        // Already on the way out with an error: go back to the process's
        // identity and leave the error to report.
        if (::RevertToSelf()) s_.Impersonating = false;
        return;
    }
    if (s_.InstallPhaseActive) s_.log.WriteEvent(L" - Ending Impersonation");
    EndImpersonation(s_);
}

}  // namespace engine
