// Who runs the setup and for whom it installs.  This covers the
// administrator's machine-wide install and the package's account settings
// that refuse a run; the logged-on-user impersonation and the standard
// user's own install come with the accounts work.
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

// The folder under which the default program folder is made.
std::wstring ChooseBaseFolder(Session& s);

}  // namespace session
