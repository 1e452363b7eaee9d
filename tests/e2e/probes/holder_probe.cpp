// A program that holds a file a package replaces: it runs from that file
// (a program's own file cannot be overwritten while it runs) and keeps it
// open against writing, until it is ended or two minutes have passed.  It
// writes its first argument (a file) once it holds its own file.  With
// "refuse" as second argument it takes the right to end it away from
// everyone, as a program of another account or a protected one would.
#include <windows.h>
#include <aclapi.h>

namespace {

bool RefuseTermination() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
    EXPLICIT_ACCESSW entries[2] = {};
    entries[0].grfAccessPermissions = PROCESS_TERMINATE;
    entries[0].grfAccessMode = DENY_ACCESS;
    // Everything else stays allowed, reading its image path included.
    constexpr DWORD kAllAccess = STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFF;
    entries[1].grfAccessPermissions = kAllAccess & ~PROCESS_TERMINATE;
    entries[1].grfAccessMode = SET_ACCESS;
    for (EXPLICIT_ACCESSW& e : entries) {
        e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        e.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        e.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    }
    PACL acl = nullptr;
    bool done = ::SetEntriesInAclW(2, entries, nullptr, &acl) == ERROR_SUCCESS &&
                ::SetSecurityInfo(::GetCurrentProcess(), SE_KERNEL_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  acl, nullptr) == ERROR_SUCCESS;
    if (acl != nullptr) ::LocalFree(acl);
    ::FreeSid(everyone);
    return done;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    HANDLE own = ::CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (own == INVALID_HANDLE_VALUE) return 3;
    if (argc > 2 && ::lstrcmpiW(argv[2], L"refuse") == 0 && !RefuseTermination()) return 4;
    HANDLE started = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (started == INVALID_HANDLE_VALUE) return 5;
    ::CloseHandle(started);
    ::Sleep(120000);
    ::CloseHandle(own);
    return 0;
}
