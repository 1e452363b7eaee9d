// Who runs the setup and for whom it installs: an administrator's
// machine-wide install, a standard user's own install, and an
// administrator's install started from a standard user's session, which may
// do its per-user work as that logged-on user.  The package's account
// settings may refuse a run.  What the machine says about the accounts comes
// through the account facts (account_facts.h).
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// Settles IsAdmin, the logged-on user and that user's state, ElevationCode,
// ImpersonateUser (with the user's token), UsedInstallMode and InstallScope.
// May end the run (exit codes 2, 30 and 37).
void DecideAccounts(RunState& s);

// The process runs under another account than the logged-on user, who is
// not an administrator: a standard user started the setup with an
// administrator's credentials.
bool IsDifferentUser(const RunState& s);

// The folder under which the default program folder is made; also applies
// the shortcut scope and sets ScopeRootKey.  May end the run (exit codes 2
// and 30).
std::wstring ChooseBaseFolder(RunState& s);

}  // namespace engine
