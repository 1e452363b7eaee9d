// One run of a package at a time: a second start while the first is open
// changes nothing and ends with its own exit code.
#include <gtest/gtest.h>

#include <string>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

TEST(OneRun, ASecondStartWhileTheFirstRunsEndsWithoutInstalling) {
    Package pkg(L"one-run");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:One Run Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    e2e::RunningSetup first(pkg.path(L"Setup.exe"), L"/D=\"" + pkg.path(L"first") + L"\"", pkg.folder(),
                            pkg.tempFolder());
    HWND wizard = first.waitForWindow(L"One Run Probe");
    ASSERT_NE(wizard, nullptr);

    // Unattended: it waits a little for the first, then gives up.
    const e2e::RunResult silent = pkg.run(L"/SILENT /D=\"" + pkg.path(L"second") + L"\"", std::chrono::seconds(60));
    EXPECT_EQ(silent.exitCode, 38u);
    const auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->front().find(L"is already running"), std::wstring::npos) << testing::PrintToString(*report);
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"second")));

    // Interactive: the first run's window comes to the front, no second one.
    const e2e::RunResult shown = pkg.run(L"/D=\"" + pkg.path(L"third") + L"\"", std::chrono::seconds(30));
    EXPECT_EQ(shown.exitCode, 38u);
    EXPECT_TRUE(shown.dialogTexts.empty()) << testing::PrintToString(shown.dialogTexts);
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"third")));

    e2e::CloseWindow(wizard);
    EXPECT_EQ(first.waitForExit(), 22u);
}

}  // namespace
