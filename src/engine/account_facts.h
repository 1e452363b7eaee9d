// What the account decision asks the machine: who runs the setup, who is
// logged on, whether the process is elevated and user account control is on,
// and where the logged-on user's token comes from.  One interface so that
// the decision can be tried for every kind of account on a machine that has
// only one; the system's answers (SystemAccountFacts) are what the program
// uses unless a test build hands in others.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

struct RunState;

// The interactive user as the management service names it.
struct LoggedOnLookup {
    bool worked = false;  // the service answered
    std::wstring name;    // domain\user; empty when nobody is logged on
};

// The user-information call (level 2) about the logged-on account.
struct UserPrivilege {
    DWORD status = 0;     // 0 when the call worked
    DWORD privilege = 0;  // USER_PRIV_GUEST 0, USER_PRIV_USER 1, USER_PRIV_ADMIN 2
};

// The outcome of looking for a token of the logged-on user.
struct TokenSearch {
    int result = 0;       // 0 none usable, 1 kept in Session::UserToken, 2 reverting failed
    DWORD revertError = 0;
};

class AccountFacts {
public:
    virtual ~AccountFacts() = default;
    // The process token is in the local Administrators group.
    virtual bool ProcessIsAdmin() = 0;
    // domain\user of the process token.
    virtual std::wstring ProcessAccountName() = 0;
    virtual LoggedOnLookup LoggedOnUser() = 0;
    virtual UserPrivilege LoggedOnUserPrivilege(const std::wstring& server, const std::wstring& user) = 0;
    // The shell's administrator test of the process: 0 no, 1 yes, 2 unknown
    // (unknown already counts as yes where Program Files is writable).
    virtual int ProcessElevated(RunState& s) = 0;
    // User account control: 0 off, 1 on, 2 unknown.
    virtual int UacState() = 0;
    // Finds and keeps the logged-on user's token, with that user's profile
    // state and temporary folder (Session::UserToken, UserProfileWritable,
    // UserTempFolder).
    virtual TokenSearch FindLoggedOnUserToken(RunState& s) = 0;
};

// The machine's own answers.
AccountFacts& SystemAccountFacts();

// The facts the run uses: a test build's when it set Session::accountFacts,
// else the system's.
AccountFacts& Facts(RunState& s);

}  // namespace engine
