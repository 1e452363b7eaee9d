/*
 * Decides whether the process has administrator rights, which install scope follows, and which
 * base folder the default program folder goes under. DecideAccounts has to run before
 * ChooseBaseFolder, because ChooseBaseFolder reads the IsAdmin and InstallScope values it sets.
 * ChooseBaseFolder then applies the shortcut switches and picks the scope's root key: InstallScope
 * 2 gives HKEY_CURRENT_USER, and anything else gives HKEY_LOCAL_MACHINE. Every refusal goes
 * through Abort, which ends the run.
 */
#include "session/accounts.h"

#include <vector>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "definition/standard_user.h"
#include "definition/well_known_folders.h"
#include "session/abort.h"
#include "session/command_line.h"

namespace session {

namespace {

[[noreturn]] void RefuseNonAdmin(Session& s) {
    Abort(s, s.LangText(definition::LangString::AdministratorRequired), L"Administrator account required to install this.", base::kExitAdminRequired);
}

// A standard user's own install: the per-user base folder, or the
// package's INITIALBASEPATH: when the user can use it.
std::wstring StandardUserBaseFolder(Session& s) {
    // Set before any refusal check, so a diagnostic run that goes on still counts as a per-user
    // install.
    s.InstallScope = 2;
    const bool diagnostic = IsDiagnosticRun(s.CommandLine);
    // A diagnostic run passes even when the package forbids standard-user installs, so its log can
    // still be written.
    if (!definition::CanInstallAsStandardUser(s) && !diagnostic) RefuseNonAdmin(s);
    const std::wstring& wanted = s.InitialBasePath;
    if (wanted.empty()) return s.PerUserBaseFolder;
    // A wanted folder inside the Windows or system folder ends the run rather than falling back.
    if ((base::IsPathInside(wanted, s.WindowsFolder) || base::IsPathInside(wanted, s.SystemFolder)) &&
        !diagnostic)
        RefuseNonAdmin(s);
    // Program Files is the administrators' place; a standard user's copy
    // goes to the per-user folder instead.
    const bool usable = !base::IsPathInside(wanted, s.ProgramFilesFolder) && base::FolderExists(wanted);
    // Take ProgramFilesFolder "C:\Program Files": a wanted "C:\Program Files\App" lies inside it,
    // so usable is false and the per-user folder is returned. A wanted folder that does not exist
    // falls back the same way.
    return usable ? wanted : s.PerUserBaseFolder;
}

// The "/CURRENTUSER" and "/ALLUSERS" switches of a machine-wide install, and
// the check of the shortcut locations when the user may choose their scope.
// (An administrator elevated from a standard account whose package puts all
// shortcuts in the all-users folders is settled with the logged-on user's
// token, which the account decision does not keep yet.)
void ApplyShortcutScope(Session& s) {
    // Only a machine-wide scope (1) takes the switches; a per-user install keeps its shortcuts as
    // defined.
    if (s.InstallScope != 1) return;
    const auto specialFolder = [](int csidl) { return definition::SpecialFolder(csidl); };
    // Both switches may be given; /ALLUSERS is applied second.
    if (HasSwitch(s.CommandLine, L"/CURRENTUSER")) definition::ChangeLinkScope(s.items, 1, specialFolder);
    if (HasSwitch(s.CommandLine, L"/ALLUSERS")) definition::ChangeLinkScope(s.items, 2, specialFolder);
    if (!s.ShowLinkChangeOption) return;
    try {
        // An ItemsError from the check becomes an abort carrying its own message and exit code.
        definition::CheckLinkScope(s.items, true);
    } catch (const definition::ItemsError& error) {
        Abort(s, error.message, error.message, error.exitCode);
    }
}

}  // namespace

bool ProcessIsAdmin() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // Builds the SID of the built-in Administrators group; if it cannot be built, the process
    // counts as not admin.
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // A null token makes the check use the calling thread's token. A failed check counts as not a
    // member.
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
        // Any failure (zero size, the query or the lookup) falls through to the environment
        // variables below.
        if (size != 0 &&
            ::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) &&
            ::LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                name, &nameLength, domain, &domainLength, &use))
            return std::wstring(domain) + L"\\" + name;
    }
    // The buffers start empty, so an unset variable gives an empty part, and the result then
    // begins with the backslash.
    wchar_t user[256] = L"", domain[256] = L"";
    ::GetEnvironmentVariableW(L"USERNAME", user, 256);
    ::GetEnvironmentVariableW(L"USERDOMAIN", domain, 256);
    return std::wstring(domain) + L"\\" + user;
}

void DecideAccounts(Session& s) {
    // FirstAllowNonAdmin keeps the first non-zero AllowNonAdmin, so later calls do not overwrite
    // it.
    if (s.FirstAllowNonAdmin == 0) s.FirstAllowNonAdmin = s.AllowNonAdmin;
    // The bypass comes from the package setting or the command-line switch. Either way, the run is
    // treated as an administrator's machine-wide install without asking Windows.
    if (s.BypassAdminCheck || HasSwitch(s.CommandLine, L"/BYPASSADMINCHECK")) {
        s.BypassAdminCheck = true;
        s.InstallScope = 1;
        s.IsAdmin = true;
        // Bypass together with ALLOWNONADMIN:1 is a definition error, and it ends even a silent
        // run.
        if (s.AllowNonAdmin == 1) {
            AbortInEveryMode(
                s,
                L"KVXSET.DAT ERROR: You cannot use the BYPASSADMINCHECK:1 setting if you also use "
                L"the ALLOWNONADMIN:1 setting.  If you want to allow a non-admin to install, just "
                L"use the ALLOWNONADMIN:1 setting and remove the BYPASSADMINCHECK:1 setting.",
                base::kExitDefinitionError);
        }
    } else {
        // On a non-NT Windows every process counts as administrator, and the account name is
        // queried only on NT.
        s.IsAdmin = s.os.OsIsNt ? ProcessIsAdmin() : true;
        if (s.os.OsIsNt) s.ProcessAccountName = QueryProcessAccountName();
        // A diagnostic run goes on as a non-admin so its log can be made.
        if (!s.IsAdmin && s.AllowNonAdmin != 1 && !IsDiagnosticRun(s.CommandLine)) RefuseNonAdmin(s);
    }
    // Set only while still 0. A non-admin without permission, which only a diagnostic run reaches
    // here, leaves it at 0.
    if (s.UsedInstallMode == 0) {
        if (s.IsAdmin) s.UsedInstallMode = 100;
        else if (s.AllowNonAdmin == 1) s.UsedInstallMode = 101;
    }
    if (s.IsAdmin) s.InstallScope = 1;
}

std::wstring ChooseBaseFolder(Session& s) {
    std::wstring base;
    // An administrator, or any run whose package does not allow non-admins, uses INITIALBASEPATH
    // when that folder exists and Program Files otherwise.
    if (s.AllowNonAdmin != 1 || s.IsAdmin) {
        base = !s.InitialBasePath.empty() && base::FolderExists(s.InitialBasePath)
                   ? s.InitialBasePath
                   : s.ProgramFilesFolder;
    } else {
        base = StandardUserBaseFolder(s);
    }
    ApplyShortcutScope(s);
    // Chosen after the steps above, from the scope that StandardUserBaseFolder may have set to 2.
    s.ScopeRootKey = s.InstallScope == 2 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    return base;
}

}  // namespace session
