/*
 * Decides whether the setup runs as an administrator, as a standard user installing for
 * themselves, or as an administrator working for a different, standard, logged-on user, and
 * refuses combinations the package does not allow. DecideAccounts settles the admin state, install
 * mode, elevation code and scope from the machine's answers through AccountFacts; ChooseBaseFolder
 * reads those results afterwards to pick the base folder, shortcut scope and registry root, so it
 * must run after DecideAccounts. The refusals end the run through base::Stop.
 */
#include "engine/accounts.h"

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/standard_user.h"
#include "engine/well_known_folders.h"
#include "base/notices.h"
#include "engine/account_facts.h"
#include "engine/user_context.h"

namespace engine {

namespace {

constexpr int kUserPrivilegeAdmin = 2;  // USER_PRIV_ADMIN

[[noreturn]] void RefuseNonAdmin(RunState& s) {
    base::Stop(s.notices, s.LangText(definition::LangString::AdministratorRequired),
          L"Administrator account required to install this.", base::kExitAdminRequired);
}

// A repeated domain ("PC\PC\user") is the management service's slip; the
// name is "PC\user".
std::wstring WithoutRepeatedDomain(const std::wstring& name) {
    const std::size_t first = name.find(L'\\');
    if (first == std::wstring::npos) return name;
    const std::size_t second = name.find(L'\\', first + 1);
    if (second == std::wstring::npos) return name;
    const std::wstring_view domain(name.data(), first);
    const std::wstring_view repeated(name.data() + first + 1, second - first - 1);
    return base::EqualsNoCase(domain, repeated) ? name.substr(first + 1) : name;
}

// Who is logged on and whether that user is an administrator.
void LookUpLoggedOnUser(RunState& s, AccountFacts& facts) {
    // 2 means unknown and stays so whenever the lookup or the privilege query fails; a failed
    // lookup also leaves any earlier name in place.
    s.LoggedOnUserAdminState = 2;
    if (s.os.OsMajor < 5) {
        s.LoggedOnUserName.clear();
        return;
    }
    const LoggedOnLookup lookup = facts.LoggedOnUser();
    if (!lookup.worked) return;
    s.LoggedOnUserName = WithoutRepeatedDomain(lookup.name);
    if (s.LoggedOnUserName.empty()) {
        // Windows 2000 names nobody for an administrator's own session.
        if (s.os.OsMajor == 5 && s.os.OsMinor == 0 && s.IsAdmin) s.LoggedOnUserAdminState = 0;
        return;
    }
    const std::size_t slash = s.LoggedOnUserName.find(L'\\');
    // The part before the first backslash is the server to ask; a name without one is asked of the
    // local machine, since an empty server is passed as null.
    const std::wstring server = slash == std::wstring::npos ? L"" : s.LoggedOnUserName.substr(0, slash);
    const std::wstring user = slash == std::wstring::npos ? s.LoggedOnUserName : s.LoggedOnUserName.substr(slash + 1);
    const UserPrivilege info = facts.LoggedOnUserPrivilege(server, user);
    if (info.status != 0) {
        s.UserInfoError = static_cast<int>(info.status);
        return;
    }
    s.LoggedOnUserAdminState = info.privilege == kUserPrivilegeAdmin ? 1 : 0;
}

// An administrator's install for a standard user who may get their own
// profile used: keep that user's token, or fall back to the backup mode.
void ImpersonateWhenPossible(RunState& s, AccountFacts& facts, bool diagnostic) {
    const TokenSearch search = facts.FindLoggedOnUserToken(s);
    if (search.result == 1) {
        // A kept token is used only when that user's profile is writable and their temporary
        // folder is known.
        s.ImpersonateUser = s.UserProfileWritable && !s.UserTempFolder.empty();
    } else if (search.result == 2 && !diagnostic) {
        base::Stop(s.notices,
              L"ERROR: An unexpected error occurred trying to run install as an Administrator under your Non-Admin "
              L"(i.e. Standard) account.  Please re-run Setup from within an actual Administrator account.  (Revert "
              L"error: " + std::to_wstring(search.revertError) + L")",
              L"Administrator account required to install this. (Revert error under non-admin account)",
              base::kExitAdminRequired);
    }
    // Without impersonation the install falls back to the package's backup mode, which the steps
    // after this call then act on.
    if (!s.ImpersonateUser) s.AdminByNonAdmin = s.AdminByNonAdminBackup;
}

// Steps for a package that needs an administrator, by ADMINBYNONADMIN:.
void DecideAdministratorInstall(RunState& s, AccountFacts& facts, bool diagnostic) {
    const bool differentUser = IsDifferentUser(s);
    // Mode 1: a non-administrator is refused, an administrator for a different user tries
    // impersonation, and an administrator in their own account switches to mode 2.
    if (s.AdminByNonAdmin == 1) {
        if (!s.IsAdmin) {
            if (!diagnostic) RefuseNonAdmin(s);
        } else if (differentUser) {
            ImpersonateWhenPossible(s, facts, diagnostic);
        } else {
            s.AdminByNonAdmin = 2;
        }
    }
    // Still mode 1 here only when impersonation was kept.
    if (s.AdminByNonAdmin == 1) return;
    if (!s.IsAdmin) {
        if (!diagnostic) RefuseNonAdmin(s);
        return;
    }
    if (s.AdminByNonAdmin == 3) {
        if (differentUser) s.AllUsersShortcutsForUser = true;
        return;
    }
    // Mode 0 with a different, standard user logged on is refused outside a diagnostic run; any
    // other mode, or the same user, goes ahead.
    if (s.AdminByNonAdmin != 0 || !differentUser || diagnostic) return;
    // Which message is shown depends on whether the package first allowed non-administrators.
    if (s.FirstAllowNonAdmin == 1)
        base::Stop(s.notices, s.LangText(definition::LangString::AdminInUserAccountRerunAsUser),
              L"Cannot run as Administrator from non-admin account - simply re-run as a non-admin.",
              base::kExitAdminFromStandardAccount);
    base::Stop(s.notices, s.LangText(definition::LangString::AdminInUserAccountUseAdminAccount),
          L"Cannot run as Administrator from non-admin account - you must run it directly from Administrator account.",
          base::kExitAdminRequired);
}

int DecideElevationCode(RunState& s, AccountFacts& facts) {
    if (s.os.OsMajor < 6) return -1;
    const int elevated = facts.ProcessElevated(s);
    const int uac = facts.UacState();
    // Otherwise the code is elevated + 3 * uac, from 0 to 8; for example not elevated (0) with UAC
    // on (1) gives 3.
    if (elevated == 2 && uac == 2) return -1;
    return elevated + 3 * uac;
}

// "/CURRENTUSER" and "/ALLUSERS" of a machine-wide install, the all-users
// shortcuts of an administrator's install for a standard user, and the check
// of the shortcut locations when the user may choose their scope.
void ApplyShortcutScope(RunState& s) {
    const auto specialFolder = [&s](int csidl) { return LoggedOnUserSpecialFolder(s, csidl); };
    // All-users shortcuts for a standard user also hide the option to change shortcut scope.
    if (s.AllUsersShortcutsForUser) {
        definition::ChangeLinkScope(s.items, 2, specialFolder);
        s.ShowLinkChangeOption = false;
    } else if (s.InstallScope == 1) {
        if (definition::HasSwitch(s.CommandLine, L"/CURRENTUSER")) definition::ChangeLinkScope(s.items, 1, specialFolder);
        // Applied after /CURRENTUSER, so when both switches are given /ALLUSERS wins.
        if (definition::HasSwitch(s.CommandLine, L"/ALLUSERS")) definition::ChangeLinkScope(s.items, 2, specialFolder);
    }
    if (s.InstallScope != 1 || !s.ShowLinkChangeOption) return;
    // A shortcut-scope error ends the run with the error's own message and exit code.
    try {
        definition::CheckLinkScope(s.items, true);
    } catch (const definition::ItemsError& error) {
        base::Stop(s.notices, error.message, error.message, error.exitCode);
    }
}

// A standard user's own install: the per-user base folder, or the
// package's INITIALBASEPATH: when the user can use it.
std::wstring StandardUserBaseFolder(RunState& s) {
    s.InstallScope = 2;
    const bool diagnostic = definition::IsDiagnosticRun(s.CommandLine);
    // A diagnostic run goes on past each refusal, so all steps can be looked at.
    if (!engine::CanInstallAsStandardUser(s) && !diagnostic) RefuseNonAdmin(s);
    const std::wstring& wanted = s.InitialBasePath;
    if (wanted.empty()) return s.PerUserBaseFolder;
    // A wanted path inside the Windows or system folder is refused outright rather than replaced.
    if ((base::IsPathInside(wanted, s.WindowsFolder) || base::IsPathInside(wanted, s.SystemFolder)) &&
        !diagnostic)
        RefuseNonAdmin(s);
    // Program Files is the administrators' place; a standard user's copy
    // goes to the per-user folder instead.
    const bool usable = !base::IsPathInside(wanted, s.ProgramFilesFolder) && base::FolderExists(wanted);
    return usable ? wanted : s.PerUserBaseFolder;
}

}  // namespace

bool IsDifferentUser(const RunState& s) {
    // True only when the logged-on user is known to be a non-administrator and has a name other
    // than the setup's account; an administrator or an unknown state (1 or 2) never counts as
    // different.
    return s.LoggedOnUserAdminState == 0 && !base::EqualsNoCase(s.LoggedOnUserName, s.ProcessAccountName);
}

void DecideAccounts(RunState& s) {
    AccountFacts& facts = Facts(s);
    const bool diagnostic = definition::IsDiagnosticRun(s.CommandLine);
    // Keeps the first non-zero value, since AllowNonAdmin may be lowered below.
    if (s.FirstAllowNonAdmin == 0) s.FirstAllowNonAdmin = s.AllowNonAdmin;
    if (s.BypassAdminCheck || definition::HasSwitch(s.CommandLine, L"/BYPASSADMINCHECK")) {
        s.BypassAdminCheck = true;
        s.InstallScope = 1;
        s.IsAdmin = true;
        // Bypassing the admin check and allowing non-administrators together is a definition error
        // that ends the run, silent or not.
        if (s.AllowNonAdmin == 1) {
            // The package author's own mistake: even a passive run shows it;
            // a silent run has nobody to answer a box, so the report says it.
            const std::wstring message =
                L"KVXSET.DAT ERROR: You cannot use the BYPASSADMINCHECK:1 setting if you also use "
                L"the ALLOWNONADMIN:1 setting.  If you want to allow a non-admin to install, just "
                L"use the ALLOWNONADMIN:1 setting and remove the BYPASSADMINCHECK:1 setting.";
            if (s.RunMode == definition::RunMode::Silent) s.notices.RecordSilent(message, message);
            else s.notices.Show(message, L"");
            s.notices.End(base::kExitDefinitionError);
        }
    } else if (!s.os.OsIsNt) {
        s.LoggedOnUserAdminState = 2;
        // Major version below 5 on a non-NT system has no accounts, so the setup counts as an
        // administrator.
        if (s.os.OsMajor < 5) s.IsAdmin = true;
    } else {
        s.IsAdmin = facts.ProcessIsAdmin();
        s.ProcessAccountName = facts.ProcessAccountName();
        LookUpLoggedOnUser(s, facts);
        // An administrator installing while a different, standard user is logged on takes the
        // administrator path, so that DecideAdministratorInstall handles that user.
        if (s.AllowNonAdmin == 1 && s.IsAdmin && IsDifferentUser(s)) s.AllowNonAdmin = 0;
        if (s.AllowNonAdmin == 0) DecideAdministratorInstall(s, facts, diagnostic);
    }
    s.ElevationCode = DecideElevationCode(s, facts);
    // Codes 3, 5 and 6 are UAC on with the process not elevated or of unknown elevation, and UAC
    // unknown with the process not elevated.
    const bool unelevatedAdmin = s.ElevationCode == 3 || s.ElevationCode == 5 || s.ElevationCode == 6;
    // An allowed non-admin install on Vista or later treats an unelevated administrator as a
    // standard user; in every other case both flags are cleared.
    if (s.AllowNonAdmin == 1 && s.TreatAdminAsNonAdmin && s.os.OsMajor >= 6 && s.IsAdmin && unelevatedAdmin) {
        s.AdminTreatedAsNonAdmin = true;
        s.IsAdmin = false;
    } else {
        s.TreatAdminAsNonAdmin = false;
        s.AdminTreatedAsNonAdmin = false;
    }
    // Set only once: an administrator for a different user records the AdminByNonAdmin mode, an
    // administrator otherwise 100, an allowed non-administrator 101, or 102 when treated as one; a
    // refused case stays 0.
    if (s.UsedInstallMode == 0) {
        if (s.IsAdmin) s.UsedInstallMode = IsDifferentUser(s) ? s.AdminByNonAdmin : 100;
        else if (s.AllowNonAdmin == 1) s.UsedInstallMode = s.AdminTreatedAsNonAdmin ? 102 : 101;
    }
    if (s.IsAdmin) s.InstallScope = 1;
}

std::wstring ChooseBaseFolder(RunState& s) {
    std::wstring base;
    // An administrator, or a package that does not allow non-administrators, uses INITIALBASEPATH:
    // when that folder exists, else Program Files.
    if (s.AllowNonAdmin != 1 || s.IsAdmin) {
        base = !s.InitialBasePath.empty() && base::FolderExists(s.InitialBasePath)
                   ? s.InitialBasePath
                   : s.ProgramFilesFolder;
    } else {
        base = StandardUserBaseFolder(s);
    }
    ApplyShortcutScope(s);
    // Read after ApplyShortcutScope and StandardUserBaseFolder, since the latter may have set the
    // scope to per-user.
    s.ScopeRootKey = s.InstallScope == 2 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    return base;
}

}  // namespace engine
