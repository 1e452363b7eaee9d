// The account decision and the start of the program to open, for every kind
// of account: the machine's answers come from a fake, as the machine running
// the tests has one elevated administrator only.  Runs are silent, so that a
// refusal writes the report instead of showing a box.
#include <gtest/gtest.h>

#include <optional>

#include "base/errors.h"
#include "engine/user_launch.h"
#include "fileio_test_support.h"
#include "engine/account_facts.h"
#include "engine/accounts.h"
#include "session/session.h"

namespace {

using engine::LoggedOnLookup;

// A fake of the machine whose defaults describe an elevated administrator, PC\admin, logged on as
// itself. It also records what the decision asks, so the tests can check the questions as well as
// the answers.
struct FakeFacts : engine::AccountFacts {
    bool processAdmin = true;
    std::wstring processName = L"PC\\admin";
    LoggedOnLookup loggedOn{true, L"PC\\admin"};
    // Status 0 with privilege 2; the LoggedOnUserAndTheirState rows show privilege 2 giving an
    // admin state of 1 and privilege 1 or 0 giving 0.
    engine::UserPrivilege privilege{0, 2};
    // From the treated-as-standard-user rows: elevated 1 is elevated, 0 not elevated and 2
    // unknown; uac 1 is on, 0 off and 2 unknown.
    int elevated = 1, uac = 0;
    // What FindLoggedOnUserToken reports: 0 no token, 1 a usable token, 2 a failure with error 5.
    int tokenResult = 0;
    bool profileWritable = true;
    std::wstring userTemp = L"C:\\users\\user\\Temp";
    // Counts token searches; EveryRow expects one only on the rows where mode 1 is asked of an
    // elevated run.
    int tokenSearches = 0;
    std::wstring askedServer, askedUser;

    bool ProcessIsAdmin() override { return processAdmin; }
    std::wstring ProcessAccountName() override { return processName; }
    LoggedOnLookup LoggedOnUser() override { return loggedOn; }
    // Records the server and user it is asked for, so a test can check how the logged-on name was
    // split.
    engine::UserPrivilege LoggedOnUserPrivilege(const std::wstring& server, const std::wstring& user) override {
        askedServer = server;
        askedUser = user;
        return privilege;
    }
    int ProcessElevated(engine::RunState&) override { return elevated; }
    int UacState() override { return uac; }
    // Only a found token (1) fills the user's profile writability and temp folder into the run
    // state, which the decision then weighs. Result 2 carries error 5, which the refusal text
    // shows as "(Revert error: 5)".
    engine::TokenSearch FindLoggedOnUserToken(engine::RunState& s) override {
        ++tokenSearches;
        if (tokenResult == 1) {
            s.UserProfileWritable = profileWritable;
            s.UserTempFolder = userTemp;
        }
        return {tokenResult, tokenResult == 2 ? 5u : 0u};
    }

    // An administrator logged on who runs the package.
    void Administrator() {}
    // A standard user who runs it with their own rights.
    void StandardUser() {
        processAdmin = false;
        processName = L"PC\\user";
        loggedOn.name = L"PC\\user";
        privilege.privilege = 1;
        elevated = 0;
    }
    // A standard user logged on who started it with an administrator's
    // credentials.
    void ElevatedByAdministrator() {
        // The process keeps the fake's administrator answers, but the logged-on user is now a
        // different, standard account. That mismatch is what the decision treats as an elevation
        // by another account.
        loggedOn.name = L"PC\\user";
        privilege.privilege = 1;
    }
};

// A language file with a byte-order mark that defines strings 26, 27 and 64 as "String N", so
// PendingMessage shows which string the decision chose.
constexpr const wchar_t* kLanguage =
    L"\xFEFF" L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\r\n[BEGINSERIES:1000]\r\n"
    L"26=String 26\r\n27=String 27\r\n64=String 64\r\n[ENDSERIES:1000]\r\n";

struct AccountRun : session::Session {
    fileio_test::TempFolder temp;
    FakeFacts facts;

    AccountRun() {
        RunMode = definition::RunMode::Silent;
        TempFolder = temp.path();
        // A pointer to the member facts, which lives exactly as long as this run.
        accountFacts = &facts;
        os.OsIsNt = true;
        os.OsMajor = 6;
        os.OsMinor = 1;
        language.Load(kLanguage, L"", 0x0409, [](std::wstring_view) { return true; });
    }
    // Turns the SetupExit that a refusal throws into its code; 0 means the decision went through
    // without an exit.
    int Decide() {
        try {
            engine::DecideAccounts(*this);
            return 0;
        } catch (const base::SetupExit& exit) {
            return exit.code;
        }
    }
    // The silent report's first line: the short text of a refusal.
    std::wstring SilentShort() const {
        // The report is read as UTF-16LE: the first two bytes (the byte-order mark) are skipped,
        // and each pair of bytes is put together low byte first. An odd last byte is dropped, and
        // text without "\r\n" is returned whole.
        const fileio::Bytes bytes = fileio_test::ReadRaw(temp / L"kvxreturnerror.dat");
        std::wstring text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        return text.substr(0, text.find(L"\r\n"));
    }
};

enum class Account { Administrator, StandardUser, ElevatedByAdministrator };

// Each row sets the package's three account settings and the token search, then checks either the
// refusal (exit code, message, silent text) or the modes chosen. For example, an elevated run
// asking mode 1 whose token is found but whose profile is not writable ends in the backup mode 3
// with all-users shortcuts.
TEST(AccountDecision, EveryRow) {
    constexpr const wchar_t* kAdminRequired = L"Administrator account required to install this.";
    struct Case {
        const char* name;
        Account account;
        // Defaults, with rows filling fields in order; adminByNonAdmin is the mode asked for an
        // elevated run and backup the mode used when mode 1 cannot be.
        int allowNonAdmin = 0, adminByNonAdmin = 1, backup = 3;
        int tokenResult = 0;
        bool profileWritable = true;
        // expected
        int exitCode = 0;
        const wchar_t* message = L"";
        const wchar_t* silent = L"";
        // UsedInstallMode: 100 for an administrator's install, 101 for a standard user's own
        // install, and 1 to 3 for the modes of an elevated run.
        int mode = 0;
        bool impersonate = false, allUsersShortcuts = false;
        int tokenSearches = 0;
    } cases[] = {
        {"administrator", Account::Administrator, 0, 1, 3, 0, true, 0, L"", L"", 100},
        {"administrator, all-users backup", Account::Administrator, 0, 3, 3, 0, true, 0, L"", L"", 100},
        {"administrator may refuse others", Account::Administrator, 0, 0, 3, 0, true, 0, L"", L"", 100},
        {"administrator where standard users may install", Account::Administrator, 1, 0, 3, 0, true, 0, L"", L"", 100},
        {"standard user, administrator needed", Account::StandardUser, 0, 1, 3, 0, true, 30, L"String 64", kAdminRequired},
        {"standard user, mode 2", Account::StandardUser, 0, 2, 3, 0, true, 30, L"String 64", kAdminRequired},
        {"standard user, mode 3", Account::StandardUser, 0, 3, 3, 0, true, 30, L"String 64", kAdminRequired},
        {"standard user, mode 0", Account::StandardUser, 0, 0, 3, 0, true, 30, L"String 64", kAdminRequired},
        {"standard user's own install", Account::StandardUser, 1, 0, 3, 0, true, 0, L"", L"", 101},
        {"elevated, own install allowed, mode 0", Account::ElevatedByAdministrator, 1, 0, 3, 0, true, 37,
         L"String 26", L"Cannot run as Administrator from non-admin account - simply re-run as a non-admin."},
        {"elevated, mode 0", Account::ElevatedByAdministrator, 0, 0, 3, 0, true, 30, L"String 27",
         L"Cannot run as Administrator from non-admin account - you must run it directly from Administrator account."},
        {"elevated, mode 1, usable token", Account::ElevatedByAdministrator, 0, 1, 3, 1, true, 0, L"", L"", 1, true,
         false, 1},
        {"elevated, own install allowed becomes mode 1", Account::ElevatedByAdministrator, 1, 1, 3, 1, true, 0, L"",
         L"", 1, true, false, 1},
        {"elevated, mode 1, profile not writable: backup 3", Account::ElevatedByAdministrator, 0, 1, 3, 1, false, 0,
         L"", L"", 3, false, true, 1},
        {"elevated, mode 1, no token: backup 2", Account::ElevatedByAdministrator, 0, 1, 2, 0, true, 0, L"", L"", 2,
         false, false, 1},
        {"elevated, mode 1, no token: backup 0", Account::ElevatedByAdministrator, 0, 1, 0, 0, true, 30, L"String 27",
         L"Cannot run as Administrator from non-admin account - you must run it directly from Administrator account.",
         0, false, false, 1},
        {"elevated, mode 1, revert fails", Account::ElevatedByAdministrator, 0, 1, 3, 2, true, 30,
         L"ERROR: An unexpected error occurred trying to run install as an Administrator under your Non-Admin (i.e. "
         L"Standard) account.  Please re-run Setup from within an actual Administrator account.  (Revert error: 5)",
         L"Administrator account required to install this. (Revert error under non-admin account)", 0, false, false,
         1},
        {"elevated, mode 2", Account::ElevatedByAdministrator, 0, 2, 3, 0, true, 0, L"", L"", 2},
        {"elevated, mode 3", Account::ElevatedByAdministrator, 0, 3, 3, 0, true, 0, L"", L"", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountRun run;
        if (c.account == Account::StandardUser) run.facts.StandardUser();
        if (c.account == Account::ElevatedByAdministrator) run.facts.ElevatedByAdministrator();
        run.AllowNonAdmin = static_cast<std::int16_t>(c.allowNonAdmin);
        run.AdminByNonAdmin = static_cast<std::int16_t>(c.adminByNonAdmin);
        run.AdminByNonAdminBackup = static_cast<std::int16_t>(c.backup);
        run.facts.tokenResult = c.tokenResult;
        run.facts.profileWritable = c.profileWritable;
        EXPECT_EQ(run.Decide(), c.exitCode);
        EXPECT_EQ(run.PendingMessage, c.message);
        // After a refusal only the message and the silent report are checked; the remaining fields
        // are not meaningful then.
        if (c.exitCode != 0) {
            EXPECT_EQ(run.SilentShort(), c.silent);
            continue;
        }
        EXPECT_EQ(run.UsedInstallMode, c.mode);
        EXPECT_EQ(run.ImpersonateUser, c.impersonate);
        EXPECT_EQ(run.AllUsersShortcutsForUser, c.allUsersShortcuts);
        EXPECT_EQ(run.facts.tokenSearches, c.tokenSearches);
        // An elevated run counts as administrator, since the process itself is one, and
        // InstallScope follows IsAdmin.
        EXPECT_EQ(run.IsAdmin, c.account != Account::StandardUser);
        EXPECT_EQ(run.InstallScope, run.IsAdmin ? 1 : 0);
        // Every elevated run ends with AllowNonAdmin cleared, even in rows that set it to 1.
        if (c.account == Account::ElevatedByAdministrator) {
            EXPECT_EQ(run.AllowNonAdmin, 0);
        }
    }
}

// An administrator is treated as a standard user only on Windows 6 or later when the package asks
// for it, and not when the run is known to be elevated or UAC is known to be off. ElevationCode
// records the combination seen, and is -1 where nothing is known or on Windows 5.
TEST(AccountDecision, AdministratorTreatedAsStandardUser) {
    struct Case {
        int elevated, uac;
        bool treat;
        int osMajor;
        int elevationCode;
        bool treated;
    } cases[] = {
        {0, 1, true, 6, 3, true},    // not elevated under UAC
        {2, 1, true, 6, 5, true},    // elevation unknown under UAC
        {0, 2, true, 6, 6, true},    // UAC unknown
        {1, 1, true, 6, 4, false},   // elevated
        {1, 0, true, 6, 1, false},   // UAC off
        {2, 2, true, 6, -1, false},  // nothing known
        {0, 1, false, 6, 3, false},  // the package does not ask for it
        {0, 1, true, 5, -1, false},  // Windows XP has no elevation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elevated << "/" << c.uac << "/" << c.treat << "/" << c.osMajor);
        AccountRun run;
        run.os.OsMajor = c.osMajor;
        // Standard users may install, so a treated administrator is not refused and Decide must
        // return 0.
        run.AllowNonAdmin = 1;
        run.TreatAdminAsNonAdmin = c.treat;
        run.facts.elevated = c.elevated;
        run.facts.uac = c.uac;
        ASSERT_EQ(run.Decide(), 0);
        EXPECT_EQ(run.ElevationCode, c.elevationCode);
        EXPECT_EQ(run.AdminTreatedAsNonAdmin, c.treated);
        EXPECT_EQ(run.TreatAdminAsNonAdmin, c.treated);
        EXPECT_EQ(run.IsAdmin, !c.treated);
        // A treated run takes the standard user's path: mode 102 and scope 0.
        EXPECT_EQ(run.UsedInstallMode, c.treated ? 102 : 100);
        EXPECT_EQ(run.InstallScope, c.treated ? 0 : 1);
    }
}

// The logged-on user on Windows 5: state 1 is administrator, 0 not, and 2 unknown (lookup failed,
// the information call failed, or nobody named on minor version 1). A name with its domain
// repeated is reduced to one "PC\". UserInfoError keeps -991213 unless the call reports a status.
TEST(AccountDecision, LoggedOnUserAndTheirState) {
    struct Case {
        bool worked;
        const wchar_t* found;
        DWORD status, privilege;
        int osMinor;
        const wchar_t* name;
        int state;
        int userInfoError;
    } cases[] = {
        {true, L"PC\\user", 0, 1, 1, L"PC\\user", 0, -991213},
        {true, L"PC\\boss", 0, 2, 1, L"PC\\boss", 1, -991213},
        {true, L"PC\\guest", 0, 0, 1, L"PC\\guest", 0, -991213},
        {true, L"PC\\PC\\user", 0, 1, 1, L"PC\\user", 0, -991213},  // the domain given twice
        {true, L"PC\\user", 2221, 0, 1, L"PC\\user", 2, 2221},       // the user-information call failed
        {true, L"", 0, 2, 1, L"", 2, -991213},
        {true, L"", 0, 2, 0, L"", 0, -991213},  // Windows 2000 names nobody for an administrator
        {false, L"", 0, 2, 1, L"", 2, -991213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.found)) << " " << c.osMinor);
        AccountRun run;
        run.os.OsMajor = 5;
        run.os.OsMinor = c.osMinor;
        run.facts.loggedOn = LoggedOnLookup{c.worked, c.found};
        run.facts.privilege = engine::UserPrivilege{c.status, c.privilege};
        // A mode under which every row's decision goes through, as the ASSERT_EQ below requires.
        run.AdminByNonAdmin = 2;
        ASSERT_EQ(run.Decide(), 0);
        const std::wstring name = c.name;
        EXPECT_EQ(run.LoggedOnUserName, name);
        EXPECT_EQ(run.LoggedOnUserAdminState, c.state);
        EXPECT_EQ(run.UserInfoError, c.userInfoError);
        EXPECT_EQ(run.ProcessAccountName, L"PC\\admin");
        if (!name.empty()) {
            // The name is split at its backslash: the server is the part before it, and the user
            // is what follows "PC\", whose three characters substr(3) skips.
            EXPECT_EQ(run.facts.askedServer, L"PC");
            EXPECT_EQ(run.facts.askedUser, name.substr(3));
        }
    }
}

// The settings that override the account checks: the bypass switch, the diagnostic run, and
// Windows 9x, which has no accounts to check.
TEST(AccountDecision, BypassDiagnosticRunAndOldWindows) {
    {
        SCOPED_TRACE("bypassed: an administrator's install, nothing asked");
        AccountRun run;
        run.facts.StandardUser();
        run.CommandLine = L"/BYPASSADMINCHECK";
        ASSERT_EQ(run.Decide(), 0);
        EXPECT_TRUE(run.IsAdmin);
        EXPECT_TRUE(run.BypassAdminCheck);
        EXPECT_EQ(run.UsedInstallMode, 100);
        EXPECT_EQ(run.InstallScope, 1);
        // With the bypass the process account is never asked for, so its name stays empty.
        EXPECT_TRUE(run.ProcessAccountName.empty());
    }
    {
        SCOPED_TRACE("bypass together with standard users' installs");
        AccountRun run;
        run.BypassAdminCheck = true;
        run.AllowNonAdmin = 1;
        EXPECT_EQ(run.Decide(), 2);
        // Bypass and standard users' installs together are refused with exit 2; only the
        // 18-character prefix of the report is fixed.
        EXPECT_EQ(run.SilentShort().substr(0, 18), L"KVXSET.DAT ERROR: ");
    }
    {
        SCOPED_TRACE("the diagnostic run refuses nobody");
        AccountRun run;
        run.facts.StandardUser();
        run.CommandLine = L"/DIAG";
        EXPECT_EQ(run.Decide(), 0);
        EXPECT_EQ(run.UsedInstallMode, 0);
        AccountRun elevated;
        elevated.facts.ElevatedByAdministrator();
        // Mode 0 refuses an elevated run in EveryRow with exit 30, while /DIAG lets the same run
        // through with mode 0.
        elevated.AdminByNonAdmin = 0;
        elevated.CommandLine = L"/DIAG";
        EXPECT_EQ(elevated.Decide(), 0);
        EXPECT_EQ(elevated.UsedInstallMode, 0);
    }
    {
        SCOPED_TRACE("Windows 9x: an administrator");
        AccountRun run;
        run.facts.StandardUser();
        run.os.OsIsNt = false;
        run.os.OsMajor = 4;
        ASSERT_EQ(run.Decide(), 0);
        EXPECT_TRUE(run.IsAdmin);
        EXPECT_EQ(run.UsedInstallMode, 100);
    }
}

// Decide must run first, since it sets AllUsersShortcutsForUser for the elevated mode 3 run that
// ChooseBaseFolder then reads.
TEST(AccountDecision, AllUsersShortcutsForAStandardUsersInstall) {
    AccountRun run;
    run.facts.ElevatedByAdministrator();
    run.AdminByNonAdmin = 3;
    ASSERT_EQ(run.Decide(), 0);
    // Set only after Decide, so the test sees ChooseBaseFolder clear it when shortcuts are forced
    // to all users.
    run.ShowLinkChangeOption = true;
    run.ProgramFilesFolder = run.temp.path();
    definition::ShortcutItem link;
    link.Target = L"C:\\a.exe";
    link.Location = L"DesktopUSER";
    run.items.Links.push_back(link);
    engine::ChooseBaseFolder(run);
    // The location is matched without regard to case, since "DesktopUSER" becomes "DESKTOPALL".
    EXPECT_EQ(run.items.Links[0].Location, L"DESKTOPALL");
    EXPECT_FALSE(run.ShowLinkChangeOption);
}

// The rows fix the mode: /IBS gives 2 and /BS gives 1. Impersonating on Windows 6 gives 4,
// administrators and treated runs under UAC get 3, and the rest get 0. A program that needs
// elevation forces 0 and an elevated open afterwards, except when impersonating with another level
// or on Windows 5.
TEST(OpenProgramLaunch, EveryRow) {
    struct Case {
        const char* name;
        const wchar_t* commandLine;
        bool isAdmin, treated, impersonate, requiresElevated;
        const wchar_t* level;
        int osMajor, uac;
        int mode;
        bool requiresAfter;
    } cases[] = {
        {"internet-update bootstrapper", L"/IBS", true, false, false, false, L"", 6, 1, 2, false},
        {"bootstrapper", L"/BS", true, false, false, false, L"", 6, 1, 1, false},
        {"bootstrapper, program needs elevation", L"/BS", true, false, false, true, L"", 6, 1, 0, true},
        {"as the logged-on user", L"", true, false, true, false, L"asInvoker", 6, 1, 4, false},
        {"as the logged-on user, level elevated", L"", true, false, true, true, L"highestAvailable", 6, 1, 4, false},
        {"as the logged-on user, administrator required", L"", true, false, true, true, L"requireAdministrator", 6,
         1, 0, true},
        {"impersonated on Windows XP", L"", true, false, true, true, L"", 5, 1, 0, false},
        {"administrator under UAC", L"", true, false, false, false, L"", 6, 1, 3, false},
        {"administrator, UAC off", L"", true, false, false, false, L"", 6, 0, 0, false},
        {"administrator, UAC unknown", L"", true, false, false, false, L"", 6, 2, 0, false},
        {"administrator on Windows XP", L"", true, false, false, false, L"", 5, 1, 0, false},
        {"administrator, program needs elevation", L"", true, false, false, true, L"", 6, 1, 0, true},
        {"administrator treated as standard user", L"", false, true, false, false, L"", 6, 1, 3, false},
        {"treated, program needs elevation", L"", false, true, false, true, L"", 6, 1, 0, true},
        {"standard user", L"", false, false, false, false, L"", 6, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountRun run;
        run.CommandLine = c.commandLine;
        run.IsAdmin = c.isAdmin;
        run.AdminTreatedAsNonAdmin = c.treated;
        run.ImpersonateUser = c.impersonate;
        run.RequiresElevatedAdmin = c.requiresElevated;
        run.OpenProgramLevel = c.level;
        run.os.OsMajor = c.osMajor;
        run.facts.uac = c.uac;
        // Both functions read the same run without changing it in any way the second call depends
        // on.
        EXPECT_EQ(engine::OpenProgramLaunchMode(run), c.mode);
        EXPECT_EQ(engine::OpenProgramElevated(run), c.requiresAfter);
    }
}

}  // namespace
