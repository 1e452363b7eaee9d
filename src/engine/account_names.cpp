/*
 * Turns the account names of permission and account-right items into what the security calls take,
 * and into the form the log shows. Well-known group names become their SID strings, and "Current
 * User" becomes the logged-on user when an elevated setup acts for that user, otherwise the
 * setup's own account.
 */
#include "engine/account_names.h"

#include "base/text.h"

namespace engine {

namespace {

bool ActsForLoggedOnUser(const CurrentUser& user) {
    // A logged-on name made only of whitespace counts as unknown, so the process account is used
    // instead.
    return user.impersonating && !base::Trim(user.loggedOnUser).empty();
}

}  // namespace

std::wstring AccountForName(const std::wstring& given, const CurrentUser& user) {
    static const struct {
        const wchar_t* name;
        const wchar_t* sid;
    } kWellKnown[] = {
        {L"ADMINISTRATORS", L"S-1-5-32-544"}, {L"USERS", L"S-1-5-32-545"},       {L"EVERYONE", L"S-1-1-0"},
        {L"AUTHENTICATED USERS", L"S-1-5-11"}, {L"GUESTS", L"S-1-5-32-546"},     {L"POWER USERS", L"S-1-5-32-547"},
    };
    // Matching is case-insensitive through the upper-cased copy; for example "users" gives
    // "S-1-5-32-545", while a name that matches nothing is returned in its original spelling.
    const std::wstring upper = base::UpperCase(given);
    for (const auto& known : kWellKnown)
        if (upper == known.name) return known.sid;
    if (upper == L"CURRENT USER")
        return ActsForLoggedOnUser(user) ? base::TrimmedCopy(user.loggedOnUser) : user.processAccount;
    return given;
}

std::wstring AccountDisplayName(const std::wstring& given, const CurrentUser& user) {
    if (base::UpperCase(given) != L"CURRENT USER") return given;
    if (ActsForLoggedOnUser(user)) return L"Current User (Logged-On User: " + base::TrimmedCopy(user.loggedOnUser) + L")";
    return L"Current User (" + user.processAccount + L")";
}

}  // namespace engine
