// What a deployment script sees of a silent run that meets a mistake in the
// definition, a file of the package missing, or a computer below the
// package's requirements: the exit code, the silent report's text, and no
// window at all.  Each case is a whole run of Setup in this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "fileio_test_support.h"
#include "in_process_run.h"

namespace {

std::wstring Definition(const std::wstring& name, const std::wstring& programInfo, const std::wstring& prerequisites,
                        const std::wstring& install, const std::wstring& registry) {
    return L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:1.0\r\n" + programInfo + L"</PROGRAMINFO>\r\n" +
           L"<PREREQUISITES>\r\n" + prerequisites + L"</PREREQUISITES>\r\n" +
           L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n" + install + L"</INSTALL>\r\n" +
           L"<REGISTRY>\r\n" + registry + L"</REGISTRY>\r\n";
}

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

TEST(SilentOutcomes, EachFaultEndsWithItsCodeAndReportAndNoWindow) {
    struct Case {
        const wchar_t* name;
        const wchar_t* programInfo;
        const wchar_t* prerequisites;
        const wchar_t* install;
        const wchar_t* registry;
        const wchar_t* switches;
        int exitCode;
        // Found in the report's text; empty: no report is written.
        const wchar_t* reported;
    } cases[] = {
        // A faulty statement is left out and the installation goes on; the
        // report still tells the deployment what was dropped.
        {L"setkeyvalue", L"", L"", L"", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\KvxSilentFault<VALUE>NoData\r\n", L"",
         0, L"does not have a <VALUE> statement"},
        {L"bypass", L"", L"BYPASSADMINCHECK:1\r\nALLOWNONADMIN:1\r\n", L"", L"", L"", 2, L"BYPASSADMINCHECK:1"},
        // Numbers too large for the setting.
        {L"uninstallsupport", L"UNINSTALLSUPPORT:40000\r\n", L"", L"", L"", L"", 2, L"missing some of the values"},
        {L"upgradefoldermode", L"UPGRADEFOLDERMODE:32768\r\n", L"", L"", L"", L"", 2, L"missing some of the values"},
        // An item allowed to fail lets the installation go on, but the run
        // does not end as "installed".
        {L"files-left-out", L"", L"", L"ERRORGENERATE:0\r\n\\missing.bin<TO><PROGRAMFOLDER>\\missing.bin\r\n", L"", L"",
         39, L"Installed, but 1 of the package's files could not be installed"},
        // Requirements above this machine end the run unless bypassed; the
        // disk check is never bypassed.
        {L"cpucount", L"", L"CPUCOUNT:999\r\n", L"", L"", L"", 32,
         L"Not enough CPU cores/processors. You must have at least 999. You only have "},
        {L"cpucount-bypassed", L"", L"CPUCOUNT:999\r\n", L"", L"", L"/BYPASSCHECKS", 0, L""},
        {L"requirements-met", L"", L"RAM:16M\r\nCPU:1M\r\nCPUCOUNT:1\r\nVIDEORES:640x480\r\nVIDEOBIT:8\r\nHD:1M\r\n", L"",
         L"", L"", 0, L""},
        {L"disk", L"", L"HD:99999G\r\n", L"", L"", L"", 14,
         L"Not enough disk space to install. 99999GB of space is required"},
        {L"disk-bypassed", L"", L"HD:99999G\r\n", L"", L"", L"/BYPASSCHECKS", 14,
         L"Not enough disk space to install. 99999GB of space is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << testing::PrintToString(std::wstring(c.name)));
        const std::wstring product = std::wstring(L"Silent Outcome ") + c.name;
        in_process::Package pkg(c.name);
        pkg.WriteFile(L"app.exe", "MZ");
        pkg.PlaceUninstaller();
        pkg.WriteDefinition(Definition(product, c.programInfo, c.prerequisites, c.install, c.registry));
        const std::wstring target = pkg.Path(L"installed");
        int exitCode = -1;
        std::vector<std::wstring> windows;
        {
            in_process::WindowWatch watch;
            exitCode = pkg.Run(std::wstring(L"/SILENT /NOAUTORUN /D=\"") + target + L"\" " + c.switches);
            windows = watch.Made();
        }
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_TRUE(windows.empty()) << testing::PrintToString(windows);
        const std::wstring report = Joined(pkg.SilentReport());
        if (*c.reported) EXPECT_NE(report.find(c.reported), std::wstring::npos) << testing::PrintToString(report);
        else EXPECT_TRUE(report.empty()) << testing::PrintToString(report);
        // A run that refused to install changed nothing; one that installed
        // did so in full where it was told.
        const bool installed = exitCode == 0 || exitCode == 39;
        EXPECT_EQ(fileio_test::Exists(target + L"\\app.exe"), installed);
        EXPECT_EQ(fileio_test::Exists(target + L"\\KVXun.dat"), installed) << "the records";
        in_process::RemoveInstalled(product + L" 1.0");
    }
}

// The same package run passively shows its progress notice: the watch
// above sees the windows a run makes.
TEST(SilentOutcomes, APassiveRunShowsItsNoticeWhereASilentOneShowsNone) {
    const std::wstring product = L"Silent Outcome passive";
    in_process::Package pkg(L"passive");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.PlaceUninstaller();
    pkg.WriteDefinition(Definition(product, L"", L"", L"", L""));
    std::vector<std::wstring> windows;
    {
        in_process::WindowWatch watch;
        EXPECT_EQ(pkg.Run(L"/PASSIVE /NOAUTORUN /D=\"" + pkg.Path(L"installed") + L"\""), 0);
        windows = watch.Made();
    }
    EXPECT_FALSE(windows.empty());
    in_process::RemoveInstalled(product + L" 1.0");
}

}  // namespace
