// Who runs the setup and for whom it installs.  This covers the
// administrator's machine-wide install, a standard user's own install and
// the package's account settings that refuse a run; the logged-on-user
// impersonation comes with the accounts work.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

// The process token is a member of the local Administrators group.
bool ProcessIsAdmin();
// The account the process runs under as domain\user; from the environment
// (USERDOMAIN, USERNAME) when the token cannot tell.
std::wstring QueryProcessAccountName();

// Settles IsAdmin and InstallScope; may end the run (exit codes 2 and 30).
void DecideAccounts(Session& s);

// The folder under which the default program folder is made; also applies
// the shortcut scope switches and sets ScopeRootKey.  May end the run (exit
// codes 2 and 30).
std::wstring ChooseBaseFolder(Session& s);

}  // namespace session
