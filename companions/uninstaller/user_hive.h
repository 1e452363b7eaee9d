// Whose HKEY_CURRENT_USER a record's per-user registry lines are.  An
// installation that an administrator's credentials started for the
// logged-on standard user ("USEDINSTALLMODE:1": its per-user work was done
// impersonating that user) wrote them into that user's hive, and
// its record names the user ("LOGGEDON_USER_ACCOUNT:").  This uninstaller,
// started with the same credentials, reaches that hive the same way: as the
// user, with the token of one of the user's programs in this session
// (Explorer's first), opening the user's HKEY_CURRENT_USER while
// impersonating and going back to its own account at once.
#pragma once

#include <windows.h>

#include <string>

#include "base/handles.h"
#include "journal/installed_record.h"
#include "uninstall_log.h"

namespace uninstaller {

// The token's account as "DOMAIN\user"; empty when it cannot be read.
std::wstring AccountOfToken(HANDLE token);

struct UserHive {
    // The record's HKEY_CURRENT_USER lines are another account's (the
    // logged-on user's) than this uninstaller's.
    bool othersHive = false;
    std::wstring account;  // that account
    // That account's HKEY_CURRENT_USER, opened as that user; empty when the
    // user has no program in this session (then their lines are left).
    base::RegKey root;
    // Going back to this uninstaller's own account failed: nothing may run
    // on with the other account's rights.
    bool revertFailed = false;
};

UserHive FindUserHive(const journal::InstalledRecord& record, const std::wstring& processAccount, UninstallLog& log);

}  // namespace uninstaller
