// The base folder and shortcut scope the start-up settles after the account
// decision, for administrators and for a standard user's own install.  Runs
// are silent so that a refusal writes the report instead of showing a box.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "fileio_test_support.h"
#include "engine/accounts.h"
#include "session/session.h"

namespace {

// Derives from Session, so the engine's functions take the run itself. Each test sets the account
// fields and then calls Choose.
struct StartupRun : session::Session {
    // Declared before programFiles, so the temporary folder exists by the time programFiles is
    // built from its path.
    fileio_test::TempFolder temp;
    std::wstring programFiles = temp / L"Program Files";

    // Program Files is made as a real folder inside the temporary one, so the test's own account
    // can write to it.
    StartupRun() {
        RunMode = definition::RunMode::Silent;
        TempFolder = temp.path();
        WindowsFolder = L"C:\\windows";
        SystemFolder = L"C:\\windows\\system32";
        ::CreateDirectoryW(programFiles.c_str(), nullptr);
        ProgramFilesFolder = programFiles;
    }
    // A standard account. InstallScope is not set here; ChooseBaseFolder sets it, to 2 in the test
    // below.
    void StandardUser() {
        IsAdmin = false;
        AllowNonAdmin = 1;
    }
    // An administrator with scope 1, which the tests below expect to use HKEY_LOCAL_MACHINE.
    void Administrator() {
        IsAdmin = true;
        InstallScope = 1;
    }
    void AddLink(const std::wstring& location) {
        definition::ShortcutItem link;
        link.Target = L"C:\\a.exe";
        link.Location = location;
        items.Links.push_back(link);
    }
    // The exit code when the choice ends the run, else 0.
    int Choose(std::wstring& base) {
        // ChooseBaseFolder ends a run by throwing SetupExit. Returning its code lets a refusal be
        // compared just like a success.
        try {
            base = engine::ChooseBaseFolder(*this);
            return 0;
        } catch (const base::SetupExit& exit) {
            return exit.code;
        }
    }
};

TEST(BaseFolder, StandardUserInstallsUnderTheirOwnBaseFolder) {
    StartupRun run;
    run.StandardUser();
    std::wstring base;
    ASSERT_EQ(run.Choose(base), 0);
    EXPECT_EQ(base, run.programFiles);  // writable here, so it is the per-user base
    EXPECT_EQ(run.PerUserBaseFolder, run.programFiles);
    // A standard user's own install takes scope 2 and the current user's hive.
    EXPECT_EQ(run.InstallScope, 2);
    EXPECT_EQ(run.ScopeRootKey, HKEY_CURRENT_USER);
}

TEST(BaseFolder, StandardUsersInitialBasePath) {
    StartupRun run;
    run.StandardUser();
    const std::wstring own = run.temp / L"Mine";
    const std::wstring insideProgramFiles = run.programFiles + L"\\Acme";
    ::CreateDirectoryW(own.c_str(), nullptr);
    ::CreateDirectoryW(insideProgramFiles.c_str(), nullptr);
    // Every case reuses the same run. An existing own folder is kept; a missing folder, or one
    // inside Program Files, falls back to the Program Files base.
    struct Case {
        std::wstring initial;
        std::wstring expected;
    } cases[] = {
        {own, own},
        {run.temp / L"Missing", run.programFiles},
        {insideProgramFiles, run.programFiles},  // Program Files counts as missing
    };
    for (const Case& c : cases) {
        run.InitialBasePath = c.initial;
        std::wstring base;
        ASSERT_EQ(run.Choose(base), 0) << c.initial;
        EXPECT_EQ(base, c.expected) << c.initial;
    }
    // The Windows and system folders are refused whatever their letter case: the run holds them in
    // lower case, yet the second path is capitalised. The code 30 is both returned and stored in
    // ExitCode.
    for (const wchar_t* forbidden : {L"C:\\windows\\Acme", L"C:\\Windows\\System32\\Acme"}) {
        run.InitialBasePath = forbidden;
        std::wstring base;
        EXPECT_EQ(run.Choose(base), 30) << forbidden;
        EXPECT_EQ(run.ExitCode, 30);
    }
}

TEST(BaseFolder, StandardUserRefusedWhenTheDefinitionNeedsAnAdministrator) {
    StartupRun run;
    run.StandardUser();
    run.NeedsAdminFolders = true;
    std::wstring base;
    EXPECT_EQ(run.Choose(base), 30);
    // Because the run is silent, the refusal is written to kvxreturnerror.dat in the temporary
    // folder.
    EXPECT_FALSE(fileio_test::ReadRaw(run.temp / L"kvxreturnerror.dat").empty());

    // The diagnostic run writes its log on any account.
    run.CommandLine = L"/DIAG";
    EXPECT_EQ(run.Choose(base), 0);
}

TEST(BaseFolder, StandardUsersShortcutsAreTheirOwn) {
    StartupRun run;
    run.StandardUser();
    run.CommandLine = L"/ALLUSERS";  // only an install for all users may choose
    run.AddLink(L"DesktopALL");
    std::wstring base;
    ASSERT_EQ(run.Choose(base), 0);
    // The all-users keyword is rewritten to the user one, in capitals.
    EXPECT_EQ(run.items.Links[0].Location, L"DESKTOPUSER");
}

TEST(BaseFolder, AdministratorsShortcutScopeSwitches) {
    // For an administrator, /CURRENTUSER turns ALL keywords into USER and /ALLUSERS does the
    // reverse, keeping any tail such as "\Acme". With no switch the location is left alone, even
    // its letter case.
    for (const auto& [commandLine, location, expected] :
         {std::tuple{L"/CURRENTUSER", L"ProgramsALL\\Acme", L"PROGRAMSUSER\\Acme"},
          std::tuple{L"/ALLUSERS", L"StartupUser", L"STARTUPALL"},
          std::tuple{L"", L"DesktopALL", L"DesktopALL"}}) {
        StartupRun run;
        run.Administrator();
        run.CommandLine = commandLine;
        run.AddLink(location);
        std::wstring base;
        ASSERT_EQ(run.Choose(base), 0);
        EXPECT_EQ(base, run.programFiles);
        EXPECT_EQ(run.items.Links[0].Location, expected) << commandLine;
        EXPECT_EQ(run.ScopeRootKey, HKEY_LOCAL_MACHINE);
    }
}

TEST(BaseFolder, LinkChangeOptionNeedsOneScopeOfKeywords) {
    StartupRun run;
    run.Administrator();
    run.ShowLinkChangeOption = true;
    run.AddLink(L"DesktopALL");
    std::wstring base;
    ASSERT_EQ(run.Choose(base), 0);
    // With the change option shown, every link must share one scope, and that scope is recorded in
    // LinkScope.
    EXPECT_EQ(run.items.LinkScope, L"ALL");
    // The same run gains a USER link beside the ALL one, so the second choice sees mixed scopes
    // and ends with code 2.
    run.AddLink(L"ProgramsUSER");
    EXPECT_EQ(run.Choose(base), 2);
}

}  // namespace
