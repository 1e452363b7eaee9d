// The account names that permission items and account-right items give,
// as the security calls take them: the well-known groups by their SIDs,
// "Current User" by the account it stands for.
#pragma once

#include <string>

namespace engine {

struct CurrentUser {
    bool impersonating = false;  // an elevated setup acting for a standard user
    std::wstring loggedOnUser;   // that user, when known
    std::wstring processAccount;  // the account the setup runs under
};

// The account to hand to the security calls.
std::wstring AccountForName(const std::wstring& given, const CurrentUser& user);
// The account as the account-right phase's log shows it.
std::wstring AccountDisplayName(const std::wstring& given, const CurrentUser& user);

}  // namespace engine
