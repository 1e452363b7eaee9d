#include "private_folder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/dynamic_api.h"
#include "base/file_system.h"

namespace bundle {

namespace {

// A SID built from well-known parts, freed with the object.
class WellKnownSid {
public:
    WellKnownSid(DWORD first, DWORD second, BYTE count) {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        ::AllocateAndInitializeSid(&nt, count, first, second, 0, 0, 0, 0, 0, 0, &sid_);
    }
    ~WellKnownSid() {
        if (sid_) ::FreeSid(sid_);
    }
    WellKnownSid(const WellKnownSid&) = delete;
    WellKnownSid& operator=(const WellKnownSid&) = delete;
    PSID get() const { return sid_; }

private:
    PSID sid_ = nullptr;
};

// The running user's SID, from the process token.
std::vector<BYTE> UserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> info(size);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, info.data(), size, &size);
    ::CloseHandle(token);
    if (!ok) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
    std::vector<BYTE> copy(::GetLengthSid(sid));
    ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
    return copy;
}

// A protected access list, inherited by everything made inside: the user,
// the system and administrators have full control (an elevated Setup.exe
// may run under an administrator's account and moves the files out);
// other users may read and run the files, so that files moved into place
// keep permissions everyone can use, but they can create nothing here.
// Built with calls resolved at run time: the import table stays as
// Windows XP SP3 has it.
DWORD BuildAccessList(std::vector<BYTE>& acl) {
    using InitializeAclFn = BOOL(WINAPI*)(PACL, DWORD, DWORD);
    using AddAceExFn = BOOL(WINAPI*)(PACL, DWORD, DWORD, DWORD, PSID);
    auto initializeAcl = base::ResolveSystem<InitializeAclFn>(L"advapi32.dll", "InitializeAcl");
    auto addAce = base::ResolveSystem<AddAceExFn>(L"advapi32.dll", "AddAccessAllowedAceEx");
    if (!initializeAcl || !addAce) return ERROR_PROC_NOT_FOUND;
    std::vector<BYTE> user = UserSid();
    WellKnownSid system(SECURITY_LOCAL_SYSTEM_RID, 0, 1);
    WellKnownSid admins(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2);
    WellKnownSid users(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 2);
    if (user.empty() || !system.get() || !admins.get() || !users.get()) return ERROR_INVALID_SID;
    struct Grant {
        PSID sid;
        DWORD rights;
    };
    const Grant grants[] = {{user.data(), FILE_ALL_ACCESS},
                            {system.get(), FILE_ALL_ACCESS},
                            {admins.get(), FILE_ALL_ACCESS},
                            {users.get(), FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}};
    DWORD size = sizeof(ACL);
    for (const Grant& g : grants) size += sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(g.sid);
    acl.assign(size, 0);
    auto* list = reinterpret_cast<PACL>(acl.data());
    if (!initializeAcl(list, size, ACL_REVISION)) return ::GetLastError();
    for (const Grant& g : grants)
        if (!addAce(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, g.rights, g.sid))
            return ::GetLastError();
    return ERROR_SUCCESS;
}

constexpr wchar_t kLockSuffix[] = L".lock";
constexpr std::uint64_t kAbandonedAfter = 60ull * 60 * 10'000'000;  // an hour, in FILETIME units

std::uint64_t AsNumber(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::wstring UniqueName(int attempt) {
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    std::uint32_t mix = static_cast<std::uint32_t>(counter.QuadPart) ^ (::GetCurrentProcessId() << 16) ^
                        ::GetTickCount() ^ static_cast<std::uint32_t>(attempt * 0x9E3779B9u);
    // "KVXBS-" and eight upper-case hexadecimal digits, written here: the
    // formatting of user32 is not at hand (window_api.h).
    std::wstring name = L"KVXBS-";
    for (int shift = 28; shift >= 0; shift -= 4) name += L"0123456789ABCDEF"[(mix >> shift) & 15];
    return name;
}

}  // namespace

DWORD CreatePrivateFolder(std::wstring& folder, HANDLE& lock) {
    const std::wstring temp = base::TempFolder();
    if (temp.empty()) return ERROR_PATH_NOT_FOUND;
    std::vector<BYTE> acl;
    if (const DWORD error = BuildAccessList(acl)) return error;
    SECURITY_DESCRIPTOR sd;
    if (!::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE))
        return ::GetLastError();
    // Protected: nothing the temporary folder grants is inherited.
    sd.Control |= SE_DACL_PROTECTED;
    SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
    const std::wstring parent = temp + L"\\";
    DWORD error = ERROR_ALREADY_EXISTS;
    // A name that exists already is never reused: its contents would not be ours.
    for (int attempt = 0; attempt < 20 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        folder = parent + UniqueName(attempt);
        error = ::CreateDirectoryW(folder.c_str(), &sa) ? ERROR_SUCCESS : ::GetLastError();
    }
    if (error != ERROR_SUCCESS) return error;
    // Made before anything is unpacked: a run killed while unpacking
    // leaves its lock behind for the next run to find.
    lock = ::CreateFileW((folder + kLockSuffix).c_str(), GENERIC_READ | GENERIC_WRITE, 0, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        ::RemoveDirectoryW(folder.c_str());
        return error;
    }
    return ERROR_SUCCESS;
}

void RemoveAbandonedFolders() {
    const std::wstring temp = base::TempFolder();
    if (temp.empty()) return;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t hourAgo = AsNumber(now) - kAbandonedAfter;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((temp + L"\\KVXBS-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // A folder only, never a link someone put there to lead us elsewhere.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring folder = temp + L"\\" + found.cFileName;
        const std::wstring lock = folder + kLockSuffix;
        WIN32_FILE_ATTRIBUTE_DATA data;
        // No lock: a run that is just starting, or not one of ours; left alone.
        if (!::GetFileAttributesExW(lock.c_str(), GetFileExInfoStandard, &data)) continue;
        if (AsNumber(data.ftLastWriteTime) > hourAgo) continue;
        // Deleting the lock fails while its run holds it open.
        if (!::DeleteFileW(lock.c_str())) continue;
        base::RemoveFolderTree(folder);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

bool RemovePrivateFolder(const std::wstring& folder, HANDLE lock) {
    // A program that Setup.exe started late inherits its current folder,
    // this one, and may hold it a moment after Setup.exe has ended (under
    // Wine, the helper that its shell notification starts holds it for tens
    // to hundreds of milliseconds).  A try looks only at what is left, so
    // the waits are short: 10 ms, 20, 40, then 50 each, so that the folder
    // goes within 50 ms of being let go; about five seconds in all, as before.
    bool gone = base::RemoveFolderTree(folder);
    for (DWORD wait = 10, waited = 0; !gone && waited < 5000; waited += wait, wait = std::min<DWORD>(wait * 2, 50)) {
        ::Sleep(wait);
        gone = base::RemoveFolderTree(folder);
    }
    ::CloseHandle(lock);
    // A folder that stays keeps its lock file: a run an hour on removes both.
    if (gone) ::DeleteFileW((folder + kLockSuffix).c_str());
    return gone;
}

}  // namespace bundle
