// The machine's answers to the account decision's questions.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <wbemidl.h>

#include <string>
#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/file_checks.h"
#include "machine/shell_folders.h"
#include "engine/account_facts.h"
#include "engine/run_state.h"
#include "engine/user_context.h"
#include "engine/well_known_folders.h"

namespace engine {

namespace {

// Declared here so that the program needs no import library for two GUIDs.
const CLSID kWbemLocator = {0x4590f811, 0x1d3a, 0x11d0, {0x89, 0x1f, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24}};
const IID kIWbemLocator = {0xdc12a687, 0x737f, 0x11cf, {0x88, 0x4d, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24}};

// Calls Release once when the holder leaves scope, so each early return in AskManagementService
// frees whatever COM objects had been obtained up to that point.
template <typename T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease() {
        if (p) p->Release();
    }
};

// Owns one BSTR for the length of a call that takes BSTR arguments and frees it with SysFreeString
// at scope exit.
struct BString {
    BSTR b;
    explicit BString(const wchar_t* text) : b(::SysAllocString(text)) {}
    ~BString() { ::SysFreeString(b); }
};

// Win32_ComputerSystem.UserName from the management service; COM is ready.
LoggedOnLookup AskManagementService() {
    LoggedOnLookup lookup;
    ComRelease<IWbemLocator> locator;
    if (FAILED(::CoCreateInstance(kWbemLocator, nullptr, CLSCTX_INPROC_SERVER, kIWbemLocator,
                                  reinterpret_cast<void**>(&locator.p))))
        return lookup;
    ComRelease<IWbemServices> services;
    BString space(L"ROOT\\CIMV2");
    if (FAILED(locator.p->ConnectServer(space.b, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services.p)))
        return lookup;
    ::CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    ComRelease<IEnumWbemClassObject> rows;
    BString language(L"WQL"), query(L"SELECT UserName FROM Win32_ComputerSystem");
    if (FAILED(services.p->ExecQuery(language.b, query.b, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                     nullptr, &rows.p)))
        return lookup;
    // Set as soon as the query itself runs, so a query that yields no rows, or no non-empty
    // UserName, still counts as an answer and reports nobody logged on.
    lookup.worked = true;
    while (lookup.name.empty()) {
        ComRelease<IWbemClassObject> row;
        ULONG returned = 0;
        // Waits up to 10 seconds per row; Next returns WBEM_S_NO_ERROR only when the one requested
        // row came back, so a timeout, a short result or a failure all end the loop.
        if (rows.p->Next(10000, 1, &row.p, &returned) != WBEM_S_NO_ERROR || returned == 0) break;
        VARIANT value;
        ::VariantInit(&value);
        if (SUCCEEDED(row.p->Get(L"UserName", 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR &&
            value.bstrVal != nullptr)
            lookup.name = value.bstrVal;
        ::VariantClear(&value);
    }
    return lookup;
}

LoggedOnLookup QueryInteractiveUser() {
    // S_FALSE (COM already initialised on this thread) also counts as SUCCEEDED, so the
    // uninitialise stays balanced; on a failure such as a different apartment mode the query is
    // still tried and nothing is uninitialised.
    const HRESULT init = ::CoInitialize(nullptr);
    LoggedOnLookup lookup = AskManagementService();
    if (SUCCEEDED(init)) ::CoUninitialize();
    return lookup;
}

bool SetDebugPrivilege(bool on) {
    base::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = on ? SE_PRIVILEGE_ENABLED : 0;
    if (!::LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) return false;
    // AdjustTokenPrivileges reports success even when the privilege was not granted, leaving
    // ERROR_NOT_ALL_ASSIGNED as the last error, so only ERROR_SUCCESS means the privilege is
    // really on.
    return ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           ::GetLastError() == ERROR_SUCCESS;
}

struct HeldProcess {
    DWORD id = 0;
    bool explorer = false;
};

// The processes of the active console session whose token can be read, in
// list order; at most 98, where a later Explorer takes the place of the
// first other program held.
std::vector<HeldProcess> HoldSessionProcesses() {
    constexpr std::size_t kMostHeld = 98;
    using ActiveSessionFn = DWORD(WINAPI*)();
    auto activeSession = base::ResolveSystem<ActiveSessionFn>(L"kernel32.dll", "WTSGetActiveConsoleSessionId");
    // Without WTSGetActiveConsoleSessionId the console is taken to be session 0.
    const DWORD console = activeSession ? activeSession() : 0;
    std::vector<HeldProcess> held;
    // Remembered so that the privilege is switched off at the end only when this call switched it
    // on.
    const bool debug = SetDebugPrivilege(true);
    base::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = snapshot && ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        DWORD sessionId = 0;
        if (!::ProcessIdToSessionId(entry.th32ProcessID, &sessionId) || sessionId != console) continue;
        base::KernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID));
        base::KernelHandle token;
        // A process whose token cannot be opened for query is left out; both handles close at the
        // end of each pass, and only the id is kept, so the token is opened again later.
        if (!process || !::OpenProcessToken(process.get(), TOKEN_QUERY, token.put())) continue;
        const HeldProcess candidate{entry.th32ProcessID, base::ContainsNoCase(entry.szExeFile, L"EXPLORER.EXE")};
        // Once 98 are held, an Explorer replaces the first non-Explorer entry; when every slot
        // already holds an Explorer, the new one is dropped.
        if (held.size() < kMostHeld) {
            held.push_back(candidate);
        } else if (candidate.explorer) {
            for (HeldProcess& slot : held) {
                if (slot.explorer) continue;
                slot = candidate;
                break;
            }
        }
    }
    if (debug) SetDebugPrivilege(false);
    return held;
}

std::wstring ProfileFolder(HANDLE token) {
    wchar_t path[MAX_PATH] = L"";
    // With a null token this is the profile of the calling thread's own account; an empty result
    // means the lookup failed.
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, token, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

class SystemFacts final : public AccountFacts {
public:
    bool ProcessIsAdmin() override {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                        0, 0, &administrators))
            return false;
        BOOL member = FALSE;
        // A failed membership check counts as not a member.
        if (!::CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
        ::FreeSid(administrators);
        return member != FALSE;
    }

    std::wstring ProcessAccountName() override { return engine::ProcessAccountName(); }

    LoggedOnLookup LoggedOnUser() override { return QueryInteractiveUser(); }

    UserPrivilege LoggedOnUserPrivilege(const std::wstring& server, const std::wstring& user) override {
        // Only the first four fields of USER_INFO_2 are laid out, enough to read its privilege
        // value without the netapi32 headers.
        struct UserInfo2Head {  // the leading fields of USER_INFO_2
            LPWSTR name, password;
            DWORD passwordAge, privilege;
        };
        using GetInfoFn = DWORD(WINAPI*)(LPCWSTR, LPCWSTR, DWORD, LPBYTE*);
        using FreeFn = DWORD(WINAPI*)(LPVOID);
        auto getInfo = base::ResolveSystem<GetInfoFn>(L"netapi32.dll", "NetUserGetInfo");
        auto release = base::ResolveSystem<FreeFn>(L"netapi32.dll", "NetApiBufferFree");
        UserPrivilege answer;
        // Both functions are looked up at run time; when either is missing the status is
        // ERROR_PROC_NOT_FOUND and privilege stays 0.
        if (getInfo == nullptr || release == nullptr) {
            answer.status = ERROR_PROC_NOT_FOUND;
            return answer;
        }
        LPBYTE buffer = nullptr;
        answer.status = getInfo(server.empty() ? nullptr : server.c_str(), user.c_str(), 2, &buffer);
        if (answer.status == 0 && buffer != nullptr)
            answer.privilege = reinterpret_cast<const UserInfo2Head*>(buffer)->privilege;
        // The buffer is freed whenever one came back, even with a failing status.
        if (buffer != nullptr) release(buffer);
        return answer;
    }

    int ProcessElevated(RunState& s) override {
        using IsUserAnAdminFn = BOOL(WINAPI*)();
        if (auto isUserAnAdmin = base::ResolveSystem<IsUserAnAdminFn>(L"shell32.dll", "IsUserAnAdmin"))
            return isUserAnAdmin() ? 1 : 0;
        // Without IsUserAnAdmin the answer comes from a write test in Program Files: writable
        // gives 1, anything else gives 2, so this fallback never answers 0.
        const std::wstring programFiles =
            !s.ProgramFilesFolder.empty() ? s.ProgramFilesFolder : machine::SpecialFolder(CSIDL_PROGRAM_FILES);
        return !programFiles.empty() && fileio::WriteTest(programFiles, fileio::WriteTestMode::File, false) ? 1 : 2;
    }

    int UacState() override {
        base::RegKey key;
        // A missing key, a missing value or a value that is not a DWORD all give 2, unknown.
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0,
                            KEY_READ, key.put()) != ERROR_SUCCESS)
            return 2;
        DWORD value = 0, size = sizeof value, type = 0;
        if (::RegQueryValueExW(key.get(), L"EnableLUA", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            return 2;
        return value != 0 ? 1 : 0;
    }

    TokenSearch FindLoggedOnUserToken(RunState& s) override {
        TokenSearch search;
        std::vector<HeldProcess> held = HoldSessionProcesses();
        // Explorer processes are tried first, each group in list order, since an Explorer of the
        // console session is the likeliest to carry the interactive user's token.
        std::vector<HeldProcess> order;
        for (const HeldProcess& p : held)
            if (p.explorer) order.push_back(p);
        for (const HeldProcess& p : held)
            if (!p.explorer) order.push_back(p);
        for (const HeldProcess& candidate : order) {
            base::KernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, candidate.id));
            base::KernelHandle token, primary;
            if (!process ||
                !::OpenProcessToken(process.get(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, token.put()) ||
                !::DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                                    primary.put()))
                continue;
            // The profile folder is read while impersonating, so it belongs to the candidate's
            // user.
            if (!::ImpersonateLoggedOnUser(primary.get())) continue;
            const std::wstring asUser = ProfileFolder(primary.get());
            // If reverting fails the thread would still act as the other user, so the search stops
            // at once with result 2 and the error code rather than trying more candidates.
            if (!::RevertToSelf()) {
                search.result = 2;
                search.revertError = ::GetLastError();
                return search;
            }
            const std::wstring asProcess = ProfileFolder(nullptr);
            // A profile equal to the process's own means the candidate runs as the setup's
            // account, and an empty profile on either side cannot be compared; both cases move on
            // to the next candidate.
            if (asUser.empty() || asProcess.empty() || base::EqualsNoCase(asUser, asProcess)) continue;
            // Ownership of the primary token passes to KeepLoggedOnUserToken, which also records
            // the profile; only the first matching process is kept.
            KeepLoggedOnUserToken(s, primary.release(), asUser);
            search.result = 1;
            return search;
        }
        return search;
    }
};

}  // namespace

AccountFacts& SystemAccountFacts() {
    // One instance for the whole process, built on first use.
    static SystemFacts facts;
    return facts;
}

// A non-null Session::accountFacts replaces the machine's answers for the whole decision.
AccountFacts& Facts(RunState& s) { return s.accountFacts != nullptr ? *s.accountFacts : SystemAccountFacts(); }

}  // namespace engine
