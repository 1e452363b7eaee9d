// Answers that depend on the user an installation is for.  An administrator
// started from a standard user's session may work in that logged-on user's
// profile (impersonating the user's token); the account decision settles
// whether it does.  Until that decision keeps a token, every answer here is
// the process's own, and the account work completes these functions in this
// one place.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "session/session.h"

namespace session {

// The account the process runs under, as domain\user (the system's
// SAM-compatible name; USERDOMAIN\USERNAME when that cannot be read).
std::wstring ProcessAccountName();

// The interactive user, as domain\user.  For now the process's account.
std::wstring LoggedOnUserName(Session& s);

// An environment variable of the logged-on user; empty when not set.  For
// now the process's own environment.
std::wstring LoggedOnUserEnvironment(Session& s, const std::wstring& name);

// A shell special folder of the logged-on user; empty when there is none.
// For now the process's own folder.
std::wstring LoggedOnUserSpecialFolder(Session& s, int csidl);

// The text of a registry value in the run's registry view (REG_SZ and
// REG_EXPAND_SZ as written, REG_DWORD as a decimal number); nothing when it
// cannot be read or has another type.  HKEY_CURRENT_USER is the logged-on
// user's hive once the run impersonates that user; for now the process's.
std::optional<std::wstring> ReadRegistryText(Session& s, HKEY root, const std::wstring& key,
                                             const std::wstring& valueName);

// The hive a registry primitive works on for one call.  For
// HKEY_CURRENT_USER while the run works in the logged-on user's profile
// (ImpersonateUser) this is that user's hive, reached by impersonating the
// user for the length of the call; every other root is used as it is.
// Until the account decision keeps the user's token, HKEY_CURRENT_USER is
// the process's own.
struct UserRegistryRoot {
    HKEY root = nullptr;
    bool opened = false;        // root is a handle of its own, closed at the end
    bool impersonating = false; // the call started an impersonation it must end
};
UserRegistryRoot BeginUserRegistryRoot(Session& s, HKEY root);
void EndUserRegistryRoot(Session& s, const UserRegistryRoot& hive);

}  // namespace session
