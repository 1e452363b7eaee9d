/*
 * Grants or removes account rights for the "MODIFYRIGHTS:" items and collects the reverse of each
 * change that worked, so that an uninstall can undo it. Right names are first brought to Windows'
 * own spelling and account names turned into what the LSA takes. RunAccountRightPhase picks the
 * LSA mode by Windows version and stores the undo list in the run state.
 */
#include "engine/account_rights_phase.h"

#include "base/text.h"

namespace engine {

std::wstring NormaliseRightName(const std::wstring& right) {
    static const wchar_t* const kNames[] = {
        L"SeAssignPrimaryTokenPrivilege", L"SeAuditPrivilege", L"SeBackupPrivilege", L"SeBatchLogonRight",
        L"SeChangeNotifyPrivilege", L"SeCreateGlobalPrivilege", L"SeCreatePagefilePrivilege",
        L"SeCreatePermanentPrivilege", L"SeCreateSymbolicLinkPrivilege", L"SeCreateTokenPrivilege",
        L"SeDebugPrivilege", L"SeDenyBatchLogonRight", L"SeDenyInteractiveLogonRight", L"SeDenyNetworkLogonRight",
        L"SeDenyServiceLogonRight", L"SeImpersonatePrivilege", L"SeIncreaseBasePriorityPrivilege",
        L"SeIncreaseQuotaPrivilege", L"SeIncreaseWorkingSetPrivilege", L"SeInteractiveLogonRight",
        L"SeLoadDriverPrivilege", L"SeLockMemoryPrivilege", L"SeMachineAccountPrivilege",
        L"SeManageVolumePrivilege", L"SeNetworkLogonRight", L"SeProfileSingleProcessPrivilege",
        L"SeRelabelPrivilege", L"SeRemoteShutdownPrivilege", L"SeRestorePrivilege", L"SeSecurityPrivilege",
        L"SeServiceLogonRight", L"SeShutdownPrivilege", L"SeSystemEnvironmentPrivilege",
        L"SeSystemProfilePrivilege", L"SeSystemtimePrivilege", L"SeTakeOwnershipPrivilege", L"SeTcbPrivilege",
        L"SeTimeZonePrivilege", L"SeTrustedCredManAccessPrivilege", L"SeUndockPrivilege",
        L"SeUnsolicitedInputPrivilege"};
    // Case-insensitive lookup; for example "sebackupprivilege" becomes "SeBackupPrivilege", and a
    // name not in the list passes through unchanged.
    for (const wchar_t* name : kNames)
        if (base::EqualsNoCase(right, name)) return name;
    return right;
}

std::vector<definition::AccountRightItem> ModifyAccountRights(const std::vector<definition::AccountRightItem>& items,
                                                              const CurrentUser& user, journal::AccountRightsApi& lsa,
                                                              const std::function<void(const std::wstring&)>& log) {
    bool anySuccess = false;
    std::vector<definition::AccountRightItem> undo;
    // Each item is a copy, so the caller's list is never altered.
    for (definition::AccountRightItem item : items) {
        item.Rights = NormaliseRightName(item.Rights);
        // The display name is taken before AccountForName replaces the account, so the log shows
        // "Current User (...)" rather than a SID or a raw account name.
        const std::wstring shown = AccountDisplayName(item.Account, user);
        item.Account = AccountForName(item.Account, user);
        log(std::wstring(item.Add ? L" - ModifyRights: Add right " : L" - ModifyRights: Remove right ") + item.Rights +
            L" for " + shown);
        const journal::RightHeld held = lsa.HasAccountRight(item.Account, item.Rights);
        // Only a change that would do something is made: adding a right already held, or removing
        // one not held, is skipped, and when the check itself fails the item is skipped in both
        // directions.
        if (held == journal::RightHeld::Yes && item.Add) {
            log(L" - User/group already has right.  No modifications made.");
            item.Account.clear();
            continue;
        }
        if (held == journal::RightHeld::CheckFailed) {
            log(L" - ERROR: An error occurred checking to see what users/groups have this right, therefore for the "
                L"protection of the user/group, the modification will not be made.");
            item.Account.clear();
            continue;
        }
        if (held == journal::RightHeld::No && !item.Add) {
            log(L" - User/group already does not have this right.  No modifications made.");
            item.Account.clear();
            continue;
        }
        if (lsa.ChangeAccountRight(item.Add, item.Account, item.Rights)) {
            log(item.Add ? L" - Success adding right" : L" - Success removing right");
            anySuccess = true;
            item.Add = !item.Add;  // now the direction that undoes it
            // Items marked NoUninstall are still changed but not recorded, so an uninstall leaves
            // their change in place.
            if (!item.NoUninstall) undo.push_back(item);
        } else {
            log(item.Add ? L" - ERROR: Failure adding right" : L" - ERROR: Failure removing right");
            item.Account.clear();
        }
    }
    // The two refresh calls are made once, after all items, and only when at least one change
    // worked.
    if (anySuccess) {
        log(L" - At least one success, so refreshing policy for both the computer and the user");
        lsa.RefreshGroupPolicy(false);
        lsa.RefreshGroupPolicy(true);
    }
    return undo;
}

void RunAccountRightPhase(RunState& s) {
    if (s.AccountRights.empty()) return;
    s.log.WriteEvent(L" - BEGIN ModifyRights (Privileges) Processing");
    // Major version 4 or below, NT 4 and earlier, skips every item and leaves the undo list as it
    // was.
    if (s.os.OsMajor <= 4) {
        s.log.WriteEvent(L" - ERROR: ModifyRights (Privileges) processing requires Windows 2000 or greater.  "
                                  L"All processing skipped.");
    } else {
        // True from version 5.1 on, except 6.0 without a service pack: 5.1 gives true, 6.0 with
        // SP0 false, 6.0 with SP1 true, 5.0 false.
        const bool forced = (s.os.OsMajor > 5 || (s.os.OsMajor == 5 && s.os.OsMinor >= 1)) &&
                            !(s.os.OsMajor == 6 && s.os.OsMinor == 0 && s.os.ServicePackMajor == 0);
        journal::LsaAccountRights lsa(forced);
        // Replaces any earlier undo list with this run's changes.
        s.run.security.rightsUndo = ModifyAccountRights(s.AccountRights, {s.ImpersonateUser, s.LoggedOnUserName, s.ProcessAccountName}, lsa,
                            [&s](const std::wstring& line) { s.log.WriteEvent(line); });
    }
    s.log.WriteEvent(L" - END ModifyRights (Privileges) Processing");
    s.log.Write(L"");
}

}  // namespace engine
