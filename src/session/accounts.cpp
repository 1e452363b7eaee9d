#include "session/accounts.h"

#include <vector>

#include "base/file_system.h"
#include "base/handles.h"
#include "session/abort.h"
#include "session/command_line.h"

namespace session {

namespace {

[[noreturn]] void RefuseNonAdmin(Session& s) {
    Abort(s, s.LangText(definition::LangString::AdministratorRequired), L"Administrator account required to install this.", 30);
}

}  // namespace

bool ProcessIsAdmin() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!::CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    ::FreeSid(administrators);
    return member != FALSE;
}

std::wstring QueryProcessAccountName() {
    base::KernelHandle token;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        DWORD size = 0;
        ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        wchar_t name[256], domain[256];
        DWORD nameLength = 256, domainLength = 256;
        SID_NAME_USE use;
        if (size != 0 &&
            ::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) &&
            ::LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                name, &nameLength, domain, &domainLength, &use))
            return std::wstring(domain) + L"\\" + name;
    }
    wchar_t user[256] = L"", domain[256] = L"";
    ::GetEnvironmentVariableW(L"USERNAME", user, 256);
    ::GetEnvironmentVariableW(L"USERDOMAIN", domain, 256);
    return std::wstring(domain) + L"\\" + user;
}

void DecideAccounts(Session& s) {
    if (s.FirstAllowNonAdmin == 0) s.FirstAllowNonAdmin = s.AllowNonAdmin;
    if (s.BypassAdminCheck || HasSwitch(s.CommandLine, L"/BYPASSADMINCHECK")) {
        s.BypassAdminCheck = true;
        s.InstallScope = 1;
        s.IsAdmin = true;
        if (s.AllowNonAdmin == 1) {
            AbortInEveryMode(
                s,
                L"KVXSET.DAT ERROR: You cannot use the BYPASSADMINCHECK:1 setting if you also use "
                L"the ALLOWNONADMIN:1 setting.  If you want to allow a non-admin to install, just "
                L"use the ALLOWNONADMIN:1 setting and remove the BYPASSADMINCHECK:1 setting.",
                2);
        }
    } else {
        s.IsAdmin = s.os.OsIsNt ? ProcessIsAdmin() : true;
        if (s.os.OsIsNt) s.ProcessAccountName = QueryProcessAccountName();
        if (!s.IsAdmin && s.AllowNonAdmin != 1 && !IsDiagnosticRun(s.CommandLine)) RefuseNonAdmin(s);
    }
    if (s.UsedInstallMode == 0) {
        if (s.IsAdmin) s.UsedInstallMode = 100;
        else if (s.AllowNonAdmin == 1) s.UsedInstallMode = 101;
    }
    if (s.IsAdmin) s.InstallScope = 1;
}

std::wstring ChooseBaseFolder(Session& s) {
    std::wstring base;
    if (s.AllowNonAdmin != 1 || s.IsAdmin) {
        base = !s.InitialBasePath.empty() && base::FolderExists(s.InitialBasePath)
                   ? s.InitialBasePath
                   : s.ProgramFilesFolder;
    } else {
        // A standard user's own install needs the per-user folders, which
        // come with the accounts work; until then it is refused.
        s.InstallScope = 2;
        if (!IsDiagnosticRun(s.CommandLine)) RefuseNonAdmin(s);
    }
    s.ScopeRootKey = s.InstallScope == 2 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    return base;
}

}  // namespace session
