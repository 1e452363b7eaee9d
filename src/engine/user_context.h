// Answers that depend on the user an installation is for.  An administrator
// started from a standard user's session may work in that logged-on user's
// profile, impersonating the user's token (ImpersonateUser, kept by the
// account decision in UserToken); every answer here is then that user's.
// Otherwise it is the process's own.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "engine/run_state.h"

namespace engine {

// The account the process runs under, as domain\user (the system's
// SAM-compatible name; USERDOMAIN\USERNAME when that cannot be read).
std::wstring ProcessAccountName();

// The interactive user as the account decision found it (domain\user).
std::wstring LoggedOnUserName(RunState& s);

// Per-user work is done as the logged-on user, with the token the account
// decision kept.
bool WorksAsLoggedOnUser(const RunState& s);

// An environment variable of the process's own account; empty when not set.
std::wstring OwnEnvironment(const std::wstring& name);

// An environment variable of the logged-on user; empty when not set or not
// readable.
std::wstring LoggedOnUserEnvironment(RunState& s, const std::wstring& name);

// A shell special folder of the logged-on user; empty when there is none.
std::wstring LoggedOnUserSpecialFolder(RunState& s, int csidl);

// Keeps a primary token of the logged-on user for impersonation and for
// starting programs as that user (the session owns it from now on), with
// whether files can be made in the user's profile folder and the user's
// temporary folder (TMP, else TEMP).
void KeepLoggedOnUserToken(RunState& s, HANDLE primaryToken, const std::wstring& profileFolder);

// The text of a registry value in the run's registry view (REG_SZ and
// REG_EXPAND_SZ as written, REG_DWORD as a decimal number); nothing when it
// cannot be read or has another type.  HKEY_CURRENT_USER is the logged-on
// user's hive when the run works as that user.
std::optional<std::wstring> ReadRegistryText(RunState& s, HKEY root, const std::wstring& key,
                                             const std::wstring& valueName);

// The hive a registry primitive works on for one call.  For
// HKEY_CURRENT_USER while the run works in the logged-on user's profile
// (ImpersonateUser) this is that user's hive, reached by impersonating the
// user for the length of the call; every other root is used as it is.
struct UserRegistryRoot {
    HKEY root = nullptr;
    bool opened = false;        // root is a handle of its own, closed at the end
    bool impersonating = false; // the call started an impersonation it must end
};
UserRegistryRoot BeginUserRegistryRoot(RunState& s, HKEY root);
void EndUserRegistryRoot(RunState& s, const UserRegistryRoot& hive);

}  // namespace engine
