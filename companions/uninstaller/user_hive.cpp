/*
 * Finds whose HKEY_CURRENT_USER a record's per-user registry lines belong to and, when they belong
 * to another logged-on account, opens that hive as that account. FindUserHive returns a default
 * UserHive unless the record used install mode 1 and names a user other than this process's
 * account. Otherwise it walks this session's processes, Explorer's first, for one whose token
 * belongs to that user. It impersonates that token, opens the current-user root and reverts at
 * once. RemoveInstallation then uses the root, or leaves the lines when none was opened.
 */
#include "user_hive.h"

#include <tlhelp32.h>

#include <vector>

#include "base/text.h"

namespace uninstaller {

namespace {

// The programs of this uninstaller's session, Explorer's first.
std::vector<DWORD> SessionProcesses() {
    // If the session cannot be read, own stays 0 and session 0's processes are matched.
    DWORD own = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &own);
    std::vector<DWORD> explorers, others;
    base::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = snapshot && ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        DWORD session = 0;
        // Skips this process and any process whose session cannot be read or differs.
        if (entry.th32ProcessID == ::GetCurrentProcessId() ||
            !::ProcessIdToSessionId(entry.th32ProcessID, &session) || session != own)
            continue;
        (base::ContainsNoCase(entry.szExeFile, L"EXPLORER.EXE") ? explorers : others).push_back(entry.th32ProcessID);
    }
    // Explorer's processes come first, then the others in snapshot order.
    explorers.insert(explorers.end(), others.begin(), others.end());
    return explorers;
}

}  // namespace

std::wstring AccountOfToken(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    wchar_t name[256], domain[256];
    DWORD nameLength = 256, domainLength = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) return {};
    return std::wstring(domain, domainLength) + L"\\" + std::wstring(name, nameLength);
}

UserHive FindUserHive(const journal::InstalledRecord& record, const std::wstring& processAccount, UninstallLog& log) {
    UserHive hive;
    const std::wstring user = base::TrimmedCopy(record.loggedOnUserAccount);
    // Install mode 1 with a named user who is not this process's account is the only case that
    // looks for another hive; every other case returns a default hive.
    if (record.usedInstallMode != 1 || user.empty() || base::EqualsNoCase(user, base::Trim(processAccount)))
        return hive;
    hive.othersHive = true;
    hive.account = user;
    log.Line(L"Installed by " + record.installedUnderUser + L" for the logged-on user " + user +
             L": that user's registry is reached as that user (this uninstaller runs as " + processAccount + L")");
    for (const DWORD id : SessionProcesses()) {
        base::KernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id));
        base::KernelHandle token, primary;
        // A process is skipped when it cannot be opened or queried, when its token belongs to
        // another account, or when the token cannot be duplicated.
        if (!process || !::OpenProcessToken(process.get(), TOKEN_QUERY | TOKEN_DUPLICATE, token.put()) ||
            !base::EqualsNoCase(AccountOfToken(token.get()), user) ||
            !::DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                                primary.put()))
            continue;
        if (!::ImpersonateLoggedOnUser(primary.get())) continue;
        // Opened while impersonating, so the root is the user's own hive rather than this
        // process's.
        const LONG opened = ::RegOpenCurrentUser(KEY_ALL_ACCESS, hive.root.put());
        // Without a revert the thread keeps the user's rights, so the root is dropped,
        // revertFailed is set, and the search stops at once.
        if (!::RevertToSelf()) {
            log.Line(L"Could not go back to this uninstaller's own account (Error #" + std::to_wstring(::GetLastError()) +
                     L")");
            hive.root.reset();
            hive.revertFailed = true;
            return hive;
        }
        if (opened == ERROR_SUCCESS) {
            log.Line(L"Registry of " + user + L" opened as that user");
            return hive;
        }
        // A failed open drops the handle, and the next process is tried.
        hive.root.reset();
    }
    // Reached when no process gave a root; othersHive stays true with an empty root, so the caller
    // leaves the lines.
    log.Line(L"No program of " + user + L" runs in this session: the registry lines under HKEY_CURRENT_USER, which "
             L"are that user's, are left in place");
    return hive;
}

}  // namespace uninstaller
