// The permission phase's command lines and exit-code meanings, and the
// account-right phase's decisions, as tables; the account-right phase runs
// against a recording LSA so every branch can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/account_names.h"
#include "engine/account_rights_phase.h"
#include "engine/permission_commands.h"
#include "journal/account_rights.h"
#include "records/uninstall_reading.h"

namespace {

using definition::AccountRightItem;
using definition::PermissionItem;
using engine::CurrentUser;

// Group names map to their SIDs whatever their case, and other names pass through unchanged.
// "current user" resolves to the setup account unless the run is for a logged-on user, whose name
// is then used with its blanks trimmed.
TEST(AccountNames, WellKnownGroupsAndTheCurrentUser) {
    // The results below show the fields as: whether the run is for a logged-on user, that user's
    // name, and the setup account.
    const CurrentUser admin{false, L"", L"PC\\setup"};
    const CurrentUser forUser{true, L" PC\\mary ", L"PC\\setup"};
    EXPECT_EQ(engine::AccountForName(L"administrators", admin), L"S-1-5-32-544");
    EXPECT_EQ(engine::AccountForName(L"Everyone", admin), L"S-1-1-0");
    EXPECT_EQ(engine::AccountForName(L"Authenticated Users", admin), L"S-1-5-11");
    EXPECT_EQ(engine::AccountForName(L"Power Users", admin), L"S-1-5-32-547");
    EXPECT_EQ(engine::AccountForName(L"PC\\bob", admin), L"PC\\bob");
    EXPECT_EQ(engine::AccountForName(L"current user", admin), L"PC\\setup");
    EXPECT_EQ(engine::AccountForName(L"Current User", forUser), L"PC\\mary");
    // The display name adds the resolved account in brackets. It is labelled as the logged-on user
    // only when the run is for one, and names other than "Current User" are shown as given.
    EXPECT_EQ(engine::AccountDisplayName(L"Current User", forUser), L"Current User (Logged-On User: PC\\mary)");
    EXPECT_EQ(engine::AccountDisplayName(L"Current User", admin), L"Current User (PC\\setup)");
    EXPECT_EQ(engine::AccountDisplayName(L"Users", admin), L"Users");
}

// Type words are matched without case ("FILE/FOLDER", "Folder" and "reg"), and an unknown type
// such as "Printer" leaves -ot empty. The mode appears as its first word in lower case, so "Set
// (Replace With)" gives "set", and "Read & Execute" becomes "read_ex".
TEST(PermissionCommands, ChangeCommandsFromItems) {
    struct Case {
        // The trustee is passed separately from the item, so the already resolved account,
        // Everyone as S-1-1-0, is what goes after "n:".
        PermissionItem item;
        std::wstring trustee;
        std::wstring command;
    };
    const Case cases[] = {
        {{L"FILE/FOLDER", L"", L"Everyone", L"Grant (add to)", L"Read & Execute", L"C:\\P\\data", L""}, L"S-1-1-0",
         L"-on \"C:\\P\\data\" -ot file -actn ace -ace \"n:S-1-1-0;p:read_ex;m:grant;s:y;w:dacl\""},
        {{L"reg", L"", L"PC\\bob", L"DENY", L"Write", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\P", L""}, L"PC\\bob",
         L"-on \"HKEY_LOCAL_MACHINE\\SOFTWARE\\P\" -ot reg -actn ace -ace \"n:PC\\bob;p:write;m:deny;s:n;w:dacl\""},
        {{L"Folder", L"", L"x", L"Set (Replace With)", L"List Folder", L"C:\\P", L""}, L"x",
         L"-on \"C:\\P\" -ot file -actn ace -ace \"n:x;p:list_folder;m:set;s:n;w:dacl\""},
        {{L"Printer", L"", L"x", L"Odd", L"Special", L"P1", L""}, L"x",
         L"-on \"P1\" -ot  -actn ace -ace \"n:x;p:special;m:odd;s:n;w:dacl\""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ChangeCommand(c.item, c.trustee), c.command);
}

// w:dacl selects d and w:sacl selects s. Naming both or neither gives d,s, and setowner or
// setgroup adds o or g. A valued -rec is copied before -bckp, while a bare -rec is dropped. An shr
// object, or -ot placed before -on, gets no plan.
TEST(PermissionCommands, BackupPlans) {
    struct Case {
        std::wstring command;
        bool planned;
        std::wstring backup;  // for the file "B"
    };
    const Case cases[] = {
        {L"-on \"C:\\P\" -ot file -actn ace -ace \"n:x;p:full;m:grant;s:n;w:dacl\"", true,
         L"-on \"C:\\P\" -ot file -actn list -lst \"f:sddl;w:d\" -bckp \"B\""},
        {L"-on HKCU\\Software\\P -ot reg -rec yes -actn ace -ace \"n:x;w:sacl\"", true,
         L"-on HKCU\\Software\\P -ot reg -actn list -lst \"f:sddl;w:s\" -rec yes -bckp \"B\""},
        {L"-on C:\\P -ot file -actn setowner -ownr \"n:x\"", true,
         L"-on C:\\P -ot file -actn list -lst \"f:sddl;w:d,s,o\" -bckp \"B\""},
        {L"-on C:\\P -ot file -actn ace -ace \"w:dacl,sacl\" -actn setgroup", true,
         L"-on C:\\P -ot file -actn list -lst \"f:sddl;w:d,s,g\" -bckp \"B\""},
        // "_DACL" is another word, not the list.
        {L"-on C:\\P -ot file -actn clear -clr MY_DACL", true, L"-on C:\\P -ot file -actn list -lst \"f:sddl;w:d,s\" -bckp \"B\""},
        {L"-on C:\\P -ot file -rec", true, L"-on C:\\P -ot file -actn list -lst \"f:sddl;w:d,s\" -bckp \"B\""},
        {L"-on C:\\P -ot file -actn ace -ace \"n:x;p:full;m:grant;w:dacl\" -rec cont_obj", true,
         L"-on C:\\P -ot file -actn list -lst \"f:sddl;w:d\" -rec cont_obj -bckp \"B\""},
        // Options are the tool's words, not text in the object's name.
        {L"-on \"C:\\Pre-Otto\\Data-Records sacl\" -ot file -actn ace -ace \"n:x;p:full;m:grant;w:dacl\"", true,
         L"-on \"C:\\Pre-Otto\\Data-Records sacl\" -ot file -actn list -lst \"f:sddl;w:d\" -bckp \"B\""},
        {L"-on \\\\server\\share -ot shr -actn ace", false, L""},
        {L"-ot file -on C:\\P", false, L""},
    };
    for (const Case& c : cases) {
        const auto plan = engine::PlanBackup(c.command);
        ASSERT_EQ(plan.has_value(), c.planned) << testing::PrintToString(c.command);
        if (plan) {
            EXPECT_EQ(engine::BackupCommand(*plan, L"B"), c.backup);
        }
    }
    // The object name is fixed to "dummy entry" and only the -bckp file varies; passing true adds
    // the "<IMP>" prefix.
    EXPECT_EQ(engine::RestoreCommand(L"C:\\P\\UninstData\\kvxaclrest1.dat", false),
              L"-on \"dummy entry\" -ot file -actn restore -bckp \"C:\\P\\UninstData\\kvxaclrest1.dat\"");
    EXPECT_EQ(engine::RestoreCommand(L"B", true), L"<IMP>-on \"dummy entry\" -ot file -actn restore -bckp \"B\"");
}

// Success keeps the restore entry, and so do the error codes 12 and 13; every other listed error
// drops it. Codes 7 and 11 share a text, and 21 alone gets the "Possible problem" wording.
TEST(PermissionCommands, ExitCodesAndTheirLogLines) {
    struct Case {
        unsigned long code;
        std::wstring line;
        bool error, keepRestore;
    };
    const std::wstring e = L" - ERROR: Unable to modify security permissions - return error code: ";
    const Case cases[] = {
        {0, L" - Success modifying security permissions", false, true},
        {2, e + L"2 (General Error)", true, false},
        {3, e + L"3 (Parameters incorrect)", true, false},
        {4, e + L"4 (Object could not be set)", true, false},
        {5, e + L"5 (access is denied / call to GetNamedSecurityInfo failed)", true, false},
        {6, e + L"6 (The SID for a trustee could not be found)", true, false},
        {7, e + L"7 (permissions specified are invalid)", true, false},
        {11, e + L"11 (permissions specified are invalid)", true, false},
        {12, e + L"12 (privilege could not be enabled)", true, true},
        {13, e + L"13 (privilege could not be disabled)", true, true},
        {20, e + L"20 (registry path is incorrect)", true, false},
        {22, e + L"22 (registry key could not be opened)", true, false},
        {23, e + L"23 (enumeration of registry keys failed)", true, false},
        {99, e + L"99 (access is denied)", true, false},
        {21, L" - ERROR: Possible problem modifying security permissions - return error code: 21", true, false},
    };
    for (const Case& c : cases) {
        const engine::ChangeOutcome outcome = engine::OutcomeOfChange(c.code);
        EXPECT_EQ(outcome.logLine, c.line);
        EXPECT_EQ(outcome.error, c.error) << c.code;
        EXPECT_EQ(outcome.keepRestore, c.keepRestore) << c.code;
    }
    // A zero code becomes 99 when the tool's output reports access denied, and a code that is
    // already non-zero is kept.
    EXPECT_EQ(engine::WithAccessDenied(0, L"line\r\nERROR: x: Access is denied. (5)\r\n"), 99u);
    EXPECT_EQ(engine::WithAccessDenied(0, L"Changed: x\r\n"), 0u);
    EXPECT_EQ(engine::WithAccessDenied(4, L"access is denied"), 4u);
}

// Answers the checks from a table and records every change.
class FakeLsa : public journal::AccountRightsApi {
public:
    // The key is the resolved account and the right joined by "|", matching the key the decision
    // test builds. A missing key reads as not held.
    std::map<std::wstring, journal::RightHeld> held;  // account + "|" + right
    bool changeWorks = true;
    // Holds changes and refreshes in call order, so tests can check both which calls were made and
    // their sequence.
    std::vector<std::wstring> calls;
    journal::RightHeld HasAccountRight(const std::wstring& account, const std::wstring& right) override {
        const auto it = held.find(account + L"|" + right);
        return it == held.end() ? journal::RightHeld::No : it->second;
    }
    // Records the request even when changeWorks is false, so a refused change still appears in
    // calls.
    bool ChangeAccountRight(bool add, const std::wstring& account, const std::wstring& right) override {
        calls.push_back((add ? L"add " : L"remove ") + account + L" " + right);
        return changeWorks;
    }
    void RefreshGroupPolicy(bool computer) override { calls.push_back(computer ? L"refresh computer" : L"refresh user"); }
};

// Each case seeds what the fake reports as held, runs one item, and checks the log after its
// heading, the undo item and the LSA calls. A change is made only when needed, and a failed check
// makes none. After at least one success the policy is refreshed, user then computer. The undo
// line reverses the change unless the item's last field keeps it at removal. Known rights get
// canonical case, while unknown ones stay as written.
TEST(AccountRights, DecisionTable) {
    using journal::RightHeld;
    struct Case {
        const wchar_t* what;
        AccountRightItem item;
        RightHeld held;
        bool changeWorks;
        std::vector<std::wstring> log;  // after the first line
        std::wstring recorded;          // the undo line, empty when none
        std::vector<std::wstring> calls;
    };
    const Case cases[] = {
        {L"already holds", {L"Administrators", true, L"sebackupprivilege", false}, RightHeld::Yes, true,
         {L" - User/group already has right.  No modifications made."}, L"", {}},
        {L"add", {L"PC\\bob", true, L"SESERVICELOGONRIGHT", false}, RightHeld::No, true,
         {L" - Success adding right", L" - At least one success, so refreshing policy for both the computer and the user"},
         L"MODIFYRIGHTS:PC\\bob<TYPE>REMOVE<RIGHT>SeServiceLogonRight",
         {L"add PC\\bob SeServiceLogonRight", L"refresh user", L"refresh computer"}},
        {L"remove", {L"S-1-5-32-545", false, L"SeShutdownPrivilege", false}, RightHeld::Yes, true,
         {L" - Success removing right", L" - At least one success, so refreshing policy for both the computer and the user"},
         L"MODIFYRIGHTS:S-1-5-32-545<TYPE>ADD<RIGHT>SeShutdownPrivilege",
         {L"remove S-1-5-32-545 SeShutdownPrivilege", L"refresh user", L"refresh computer"}},
        {L"remove what is not held", {L"Users", false, L"SeShutdownPrivilege", false}, RightHeld::No, true,
         {L" - User/group already does not have this right.  No modifications made."}, L"", {}},
        {L"lookup failure", {L"S-1-5-21-9-9-9-9999", true, L"SeDebugPrivilege", false}, RightHeld::CheckFailed, true,
         {L" - ERROR: An error occurred checking to see what users/groups have this right, therefore for the protection "
          L"of the user/group, the modification will not be made."},
         L"", {}},
        {L"change refused", {L"Users", true, L"SeDebugPrivilege", false}, RightHeld::No, false,
         {L" - ERROR: Failure adding right"}, L"", {L"add S-1-5-32-545 SeDebugPrivilege"}},
        {L"kept at removal", {L"Users", true, L"SeDebugPrivilege", true}, RightHeld::No, true,
         {L" - Success adding right", L" - At least one success, so refreshing policy for both the computer and the user"},
         L"", {L"add S-1-5-32-545 SeDebugPrivilege", L"refresh user", L"refresh computer"}},
        {L"other right text", {L"Users", true, L"MyOwnRight", false}, RightHeld::No, true,
         {L" - Success adding right", L" - At least one success, so refreshing policy for both the computer and the user"},
         L"MODIFYRIGHTS:S-1-5-32-545<TYPE>REMOVE<RIGHT>MyOwnRight",
         {L"add S-1-5-32-545 MyOwnRight", L"refresh user", L"refresh computer"}},
    };
    for (const Case& c : cases) {
        FakeLsa lsa;
        const std::vector<AccountRightItem> items{c.item};
        // The key is built with the same resolution and normalisation as the phase, so the seeded
        // entry is the one the fake is asked about. An empty CurrentUser is enough because no case
        // uses "Current User".
        const std::wstring account = engine::AccountForName(c.item.Account, {});
        lsa.held[account + L"|" + engine::NormaliseRightName(c.item.Rights)] = c.held;
        lsa.changeWorks = c.changeWorks;
        std::vector<std::wstring> log;
        const std::vector<AccountRightItem> undo =
            engine::ModifyAccountRights(items, {}, lsa, [&](const std::wstring& line) { log.push_back(line); });
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(std::vector<std::wstring>(log.begin() + 1, log.end()), c.log) << c.what;
        // An empty result means nothing to undo; otherwise the first undo item is rendered as its
        // journal line and compared.
        EXPECT_EQ(undo.empty() ? L"" : journal::AccountRightUndoLine(undo[0].Account, undo[0].Add, undo[0].Rights),
                  c.recorded)
            << c.what;
        // The calls use the resolved account, so "Users" becomes S-1-5-32-545, while the item
        // keeps its own name.
        EXPECT_EQ(items[0].Account, c.item.Account) << "the definition's item stays as written";
        EXPECT_EQ(lsa.calls, c.calls) << c.what;
    }
}

// The heading shows the account as written plus the display detail, while the LSA call uses the
// resolved account. The second item, checked against an empty table, still gets its own heading
// line.
TEST(AccountRights, FirstLogLineShowsTheAccountAsGiven) {
    FakeLsa lsa;
    const std::vector<AccountRightItem> items{{L"Current User", true, L"sedebugprivilege", false},
                                        {L"administrators", false, L"SeDebugPrivilege", false}};
    std::vector<std::wstring> log;
    // This CurrentUser is for a logged-on user, so "Current User" resolves to PC\\mary rather than
    // to the setup account PC\\admin.
    engine::ModifyAccountRights(items, {true, L"PC\\mary", L"PC\\admin"}, lsa,
                                [&](const std::wstring& line) { log.push_back(line); });
    EXPECT_EQ(log.front(), L" - ModifyRights: Add right SeDebugPrivilege for Current User (Logged-On User: PC\\mary)");
    EXPECT_NE(std::find(log.begin(), log.end(), L" - ModifyRights: Remove right SeDebugPrivilege for administrators"),
              log.end());
    EXPECT_EQ(lsa.calls.front(), L"add PC\\mary SeDebugPrivilege");
}

// Keywords and the TYPE value are read without regard to case. An unknown TYPE, a missing TYPE,
// another line kind, or an empty account each give no result.
TEST(AccountRights, UndoLinesReadBack) {
    const auto undo = journal::ParseAccountRightUndoLine(L"MODIFYRIGHTS:PC\\bob<TYPE>REMOVE<RIGHT>SeServiceLogonRight");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->account, L"PC\\bob");
    EXPECT_FALSE(undo->add);
    EXPECT_EQ(undo->right, L"SeServiceLogonRight");
    EXPECT_TRUE(journal::ParseAccountRightUndoLine(L"modifyrights:S-1-1-0<type>add<right>SeDebugPrivilege")->add);
    for (const wchar_t* bad : {L"MODIFYRIGHTS:x<TYPE>MAYBE<RIGHT>r", L"MODIFYRIGHTS:x<RIGHT>r", L"ACLCUSTOMLINE:x",
                               L"MODIFYRIGHTS:<TYPE>ADD<RIGHT>r"})
        EXPECT_FALSE(journal::ParseAccountRightUndoLine(bad)) << testing::PrintToString(std::wstring(bad));
}

// The switch counts only as the whole command, trimmed and in any letter case. After a definition
// path it is not honoured, and that path is returned without its quotes.
TEST(UninstallerCommand, GetSetAclOnlyAsTheBareSwitch) {
    EXPECT_TRUE(records::ParseUninstallerCommand(L" /GETSETACL ").placePermissionTool);
    EXPECT_TRUE(records::ParseUninstallerCommand(L"/getsetacl").placePermissionTool);
    const auto removal = records::ParseUninstallerCommand(L"\"C:\\P\\KVXun.dat\" /AUTO");
    EXPECT_FALSE(removal.placePermissionTool);
    EXPECT_EQ(removal.definitionPath, L"C:\\P\\KVXun.dat");
    EXPECT_FALSE(records::ParseUninstallerCommand(L"\"C:\\P\\KVXun.dat\" /GETSETACL").placePermissionTool);
}

}  // namespace
