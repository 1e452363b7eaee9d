// Working as the logged-on user.  An administrator who installs on behalf of
// a standard user (ImpersonateUser) does that user's per-user work (the
// HKEY_CURRENT_USER hive, profile folders, shortcuts, environment) under the
// user's own token, kept by the account decision, and goes back to the
// administrator's identity straight after: the thread must never be left
// impersonating while code runs that expects the administrator's profile.
#pragma once

#include <exception>

#include "engine/run_state.h"

namespace engine {

// Impersonates the kept token.  A failure ends the run (exit code 30), except
// in the diagnostic run, which goes on as the process itself.
void StartImpersonation(RunState& s);
// Reverts to the process's own identity; a failure ends the run as above.
void EndImpersonation(RunState& s);

// One per-user operation: impersonates the logged-on user for its length
// when the run does per-user work as that user and the thread does not
// impersonate yet; logs " - Starting Impersonation" and " - Ending
// Impersonation" while the installation runs.  Otherwise does nothing.
class ImpersonationScope {
public:
    explicit ImpersonationScope(RunState& s);
    ~ImpersonationScope() noexcept(false);
    ImpersonationScope(const ImpersonationScope&) = delete;
    ImpersonationScope& operator=(const ImpersonationScope&) = delete;
    bool started() const { return started_; }

private:
    RunState& s_;
    bool started_ = false;
    int exceptionsAtStart_ = 0;
};

}  // namespace engine
