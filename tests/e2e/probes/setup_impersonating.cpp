// A test build of Setup.exe, never shipped: the setup as a standard user
// would run it after starting it with an administrator's credentials.  The
// machine under test has one user, who is an elevated administrator, so the
// account facts say that the logged-on user (the real one, as the management
// service names them) is a standard user and that the process runs under
// another account; the logged-on user's token is the real one of Explorer
// (or of this process when no Explorer runs), and everything done with it is
// the program's own code.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "base/dynamic_api.h"
#include "base/text.h"
#include "engine/account_facts.h"
#include "session/setup_run.h"
#include "session/session.h"
#include "engine/user_context.h"

namespace {

HANDLE ExplorerOrOwnToken() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD explorer = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && explorer == 0;
         more = ::Process32NextW(snapshot, &entry))
        if (base::EqualsNoCase(entry.szExeFile, L"explorer.exe")) explorer = entry.th32ProcessID;
    ::CloseHandle(snapshot);
    HANDLE process = explorer != 0 ? ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, explorer) : ::GetCurrentProcess();
    HANDLE token = nullptr, primary = nullptr;
    if (::OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, &token)) {
        ::DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary);
        ::CloseHandle(token);
    }
    if (explorer != 0) ::CloseHandle(process);
    return primary;
}

class StandardUserElevated final : public engine::AccountFacts {
public:
    bool ProcessIsAdmin() override { return system().ProcessIsAdmin(); }
    std::wstring ProcessAccountName() override { return L"KVXTEST\\Administrator"; }
    engine::LoggedOnLookup LoggedOnUser() override { return system().LoggedOnUser(); }
    engine::UserPrivilege LoggedOnUserPrivilege(const std::wstring&, const std::wstring&) override {
        return {0, 1};  // USER_PRIV_USER
    }
    int ProcessElevated(engine::RunState& s) override { return system().ProcessElevated(s); }
    int UacState() override { return system().UacState(); }
    engine::TokenSearch FindLoggedOnUserToken(engine::RunState& s) override {
        // The program's own search finds no second profile on a machine with
        // one user; the token it would have found is Explorer's.
        engine::TokenSearch search = system().FindLoggedOnUserToken(s);
        if (search.result != 0) return search;
        HANDLE token = ExplorerOrOwnToken();
        if (token == nullptr) return search;
        wchar_t profile[MAX_PATH] = L"";
        ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
        engine::KeepLoggedOnUserToken(s, token, profile);
        search.result = 1;
        return search;
    }

private:
    static engine::AccountFacts& system() { return engine::SystemAccountFacts(); }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    StandardUserElevated facts;
    session::Session s;
    s.Instance = instance;
    s.accountFacts = &facts;
    return session::RunSetup(s, ::GetCommandLineW());
}
