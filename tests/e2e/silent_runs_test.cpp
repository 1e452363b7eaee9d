// A silent run never waits for a person: the messages that other runs show
// go to the silent report (and the log), and the run goes on or ends with
// its exit code.  The fixture fails any silent run that shows a window.
#include <gtest/gtest.h>

#include <string>

#include "fixture/package.h"

namespace {

using e2e::Package;

TEST(SilentRuns, DefinitionFaultsAreReportedWithoutAWindow) {
    struct Case {
        const wchar_t* name;
        const wchar_t* programInfo;
        const wchar_t* prerequisites;
        const wchar_t* registry;
        DWORD exitCode;
        const wchar_t* reported;
    } cases[] = {
        // The faulty statement is left out; the installation goes on.
        {L"setkeyvalue", L"", L"", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\KvxSilentFault<VALUE>NoData\r\n", 0,
         L"does not have a <VALUE> statement"},
        {L"bypass", L"", L"BYPASSADMINCHECK:1\r\nALLOWNONADMIN:1\r\n", L"", 2, L"BYPASSADMINCHECK:1"},
        // Numbers too large for the setting.
        {L"uninstallsupport", L"UNINSTALLSUPPORT:40000\r\n", L"", L"", 2, L"missing some of the values"},
        {L"upgradefoldermode", L"UPGRADEFOLDERMODE:32768\r\n", L"", L"", 2, L"missing some of the values"},
    };
    for (const Case& c : cases) {
        Package pkg(std::wstring(L"silentfault-") + c.name);
        pkg.writeDefinition(std::wstring(L"<PROGRAMINFO>\r\nNAME:Silent Fault ") + c.name + L"\r\n" + c.programInfo +
                            L"</PROGRAMINFO>\r\n"
                            L"<PREREQUISITES>\r\n" + c.prerequisites + L"</PREREQUISITES>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
                            L"<REGISTRY>\r\n" + c.registry + L"</REGISTRY>\r\n");
        const e2e::RunResult r = pkg.run(L"/SILENT", std::chrono::seconds(30));
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value()) << c.name;
        std::wstring text;
        for (const std::wstring& line : *report) text += line + L"\n";
        EXPECT_NE(text.find(c.reported), std::wstring::npos) << c.name << ": " << testing::PrintToString(text);
    }
}

// An item allowed to fail lets the installation go on, but a run with files
// of the package missing does not end as "installed".
TEST(SilentRuns, FilesLeftOutAreNeverReportedAsInstalled) {
    Package pkg(L"files-left-out");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Left Out Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                        L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                        L"ERRORGENERATE:0\r\n\\missing.bin<TO><PROGRAMFOLDER>\\missing.bin\r\n</INSTALL>\r\n");
    const e2e::RunResult r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 39u);
    const auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->front().find(L"Installed, but 1 of the package's files could not be installed"),
              std::wstring::npos)
        << testing::PrintToString(report->front());
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"installed\\app.exe"))) << "the installation itself stays";
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"installed\\KVXun.dat")));
}

// A misspelt key is ignored, as always, but the log names it with its line
// so that the package author finds out why a setting had no effect.
TEST(SilentRuns, UnknownKeysAreNamedInTheLog) {
    Package pkg(L"unknown-keys");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Unknown Keys Probe\r\nVERSON:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<MISCELLANEOUS>\r\nRESTOREPONT:1\r\n</MISCELLANEOUS>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + pkg.path(L"installed") + L"\"");
    EXPECT_EQ(r.exitCode, 0u);
    const std::wstring log = e2e::ReadUtf16File(pkg.path(L"installed\\KVXLastInstallLog.txt"));
    for (const wchar_t* line : {L"WARNING: KVXset.dat line 3: unknown key VERSON: in <PROGRAMINFO>",
                                L"WARNING: KVXset.dat line 6: unknown key RESTOREPONT: in <MISCELLANEOUS>"})
        EXPECT_NE(log.find(line), std::wstring::npos) << testing::PrintToString(line);
}

}  // namespace
