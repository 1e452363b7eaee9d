// What the command-line switches decide outside the settings parser: the
// restore point ("/SRN", "/SRY"), the hand-over of the program to open to a
// bootstrapper ("/BS", "/IBS"), the account check ("/BYPASSADMINCHECK") and
// the test mode ("/TESTMODE").  Switches are substrings, so "/IBS" also
// counts as "/BS".
#include <gtest/gtest.h>

#include "definition/command_line.h"
#include "definition/definition_text.h"
#include "engine/restore_point.h"
#include "engine/user_launch.h"
#include "engine/accounts.h"
#include "session/session.h"

namespace {

struct RestoreCase {
    const wchar_t* commandLine;
    bool noSystemRestore;
    bool builderPresent;
    bool requestedByKey;  // Alt+F11
    int osMajor, osMinor;
    bool wanted;
};

TEST(SwitchDecisions, RestorePoint) {
    const RestoreCase cases[] = {
        {L"", false, false, false, 6, 1, true},
        {L"/srn", false, false, false, 6, 1, false},
        {L"", true, false, false, 6, 1, false},           // NOSYSTEMRESTORE:1
        {L"/SRY", true, false, false, 6, 1, true},
        {L"/SRN /SRY", false, false, false, 6, 1, true},   // "/SRY" wins
        {L"/SRY /SRN", false, false, false, 6, 1, true},
        {L"", false, true, false, 6, 1, false},            // the authoring tool is installed
        {L"/SRN", false, false, true, 6, 1, true},         // the key asked for one
        {L"/SRY", false, false, false, 5, 0, false},       // Windows 2000 has none
        {L"", false, false, false, 5, 1, true},
    };
    for (const auto& c : cases) {
        session::Session s;
        s.CommandLine = c.commandLine;
        s.NoSystemRestore = c.noSystemRestore;
        s.BuilderPresent = c.builderPresent;
        s.RestorePointRequested = c.requestedByKey;
        s.os.OsMajor = c.osMajor;
        s.os.OsMinor = c.osMinor;
        EXPECT_EQ(engine::RestorePointWanted(s), c.wanted)
            << testing::PrintToString(std::wstring(c.commandLine)) << " os " << c.osMajor << "." << c.osMinor;
    }
}

TEST(SwitchDecisions, ProgramToOpenIsHandedToTheBootstrapper) {
    struct Case {
        const wchar_t* commandLine;
        bool requiresElevation;
        int mode;
    };
    const Case cases[] = {
        {L"/BS", false, 1},
        {L"/bs /SILENT", false, 1},
        {L"/IBS", false, 2},            // the internet-update bootstrapper comes first
        {L"/BS /IBS", false, 2},
        {L"/BS", true, 0},              // an elevated program is not handed over
        {L"/IBS", true, 0},
        {L"/SILENT", false, 0},
    };
    for (const auto& c : cases) {
        session::Session s;
        s.CommandLine = c.commandLine;
        s.RequiresElevatedAdmin = c.requiresElevation;
        s.os.OsMajor = 5;  // no UAC: the direct start
        EXPECT_EQ(engine::OpenProgramLaunchMode(s), c.mode)
            << testing::PrintToString(std::wstring(c.commandLine)) << " elevated " << c.requiresElevation;
    }
    // "/IBS" counts as "/BS" too.
    EXPECT_TRUE(definition::StartedByBootstrapper(L"/ibs"));
    EXPECT_TRUE(definition::StartedByBootstrapper(L"/SILENT /BS"));
    EXPECT_FALSE(definition::StartedByBootstrapper(L"/SILENT /B S"));
}

TEST(SwitchDecisions, BypassAdminCheckActsAsTheSetting) {
    for (const wchar_t* commandLine : {L"/BYPASSADMINCHECK", L"/silent /bypassadmincheck"}) {
        session::Session s;
        s.CommandLine = commandLine;
        s.os.OsIsNt = true;
        engine::DecideAccounts(s);
        EXPECT_TRUE(s.BypassAdminCheck) << testing::PrintToString(std::wstring(commandLine));
        EXPECT_TRUE(s.IsAdmin);
        EXPECT_EQ(s.InstallScope, 1);
        EXPECT_EQ(s.UsedInstallMode, 100);
    }
    session::Session s;
    s.CommandLine = L"/BYPASSADMIN";
    engine::DecideAccounts(s);
    EXPECT_FALSE(s.BypassAdminCheck);
}

TEST(SwitchDecisions, TestMode) {
    EXPECT_TRUE(definition::IsTestMode(L"/TESTMODE"));
    EXPECT_TRUE(definition::IsTestMode(L"/silent /testmode"));
    EXPECT_FALSE(definition::IsTestMode(L"/TEST"));
    EXPECT_FALSE(definition::IsTestMode(L""));
}

}  // namespace
