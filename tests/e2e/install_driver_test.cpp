// The install driver as a silent run shows it: the phases in order in the
// log, the uninstaller it needs, the programs it runs and what it records.
#include <gtest/gtest.h>

#include <vector>

#include "fixture/package.h"

namespace {

using e2e::Package;

// A package installing into a folder the test made.
struct DriverPackage {
    explicit DriverPackage(const std::wstring& name, const std::wstring& extra = L"") : pkg(name) {
        // The target lies inside the package folder and exists before any run. Each run's /D
        // therefore names a folder the test owns.
        target = pkg.path(L"target");
        ::CreateDirectoryW(target.c_str(), nullptr);
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Driver Probe\r\nVERSION:2.5\r\n</PROGRAMINFO>\r\n"
                            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n" +
                            extra,
                            true);
    }
    // The switches follow the quoted target after a space. With the empty default the command line
    // ends in that space.
    e2e::RunResult run(const std::wstring& switches = L"") {
        // "/NOAUTORUN": the programs these packages name must not be started
        // at the end (one of them is the package's own Setup.exe).
        return pkg.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\" " + switches);
    }
    // The log is read from the installation folder. It only holds what a run wrote there, so the
    // failing run of the uninstaller test reads its log from the setup folder instead.
    std::wstring log() const { return e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt"); }
    Package pkg;
    std::wstring target;
};

// The package is the constructor's default: one file, no tasks and no run items. The log should
// show the whole fixed sequence of phases, including the restore-point lines that report failure
// in this environment.
TEST(InstallDriver, RunsEveryPhaseInOrderWithItsLogFrame) {
    DriverPackage d(L"driver-order");
    auto r = d.run();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(d.pkg.silentErrorReport().has_value());
    const std::wstring log = d.log();
    ASSERT_FALSE(log.empty()) << "the log is kept in the installation folder";
    const wchar_t* inOrder[] = {
        L" - BEGIN Program Installation",
        L" - File installation mode: Copy",
        L" - BEGIN inserting the user chosen program path into the KVXset.dat file",
        L" - END inserting the user chosen program path into the KVXset.dat file",
        L" - Get the running processes",
        L" - **BEGIN LISTING RUNNING PROCESSES**",
        L" - No problematic currently running processes found.",
        L" - Create Restore Point: Installed Driver Probe 2.5",
        L" - Restore Point creation failed (okay for non-Admins)",  // System Restore is a stub in Wine
        L" - Extract the uninstall program and temporarily place in user's temp folder",
        L" - BEGIN Copying Files",
        L" - END Copying Files",
        L" - BEGIN Getting the Uninstall File Path",
        L" - BEGIN Processing Links",
        L" - END Processing Links",
        L" - BEGIN Processing Registry",
        L" - Processing Registry as 32-Bit",
        L" - BEGIN Processing Registry DeleteValue Statements",
        L" - BEGIN Processing Registry DeleteKey Statements",
        L" - BEGIN Processing Registry CreateKey Statements",
        L" - BEGIN Processing Registry SetKeyValue Statements",
        L" - END Processing Registry",
        L" - BEGIN Putting Uninstall info in Add/Remove Programs",
        L" - BEGIN OpenProgram requestedExecutionLevel Processing",
        L" - BEGIN Writing Uninstall Info File",
        L" - BEGIN Processing Run Program items",
        L" - Finalize Restore Point: Driver Probe 2.5 Install",
        L" - Restore Point finalization failed (okay for non-Admins)",
        L" - END Program Installation",
        L"**PROGRAM INSTALLATION COMPLETE!**",
    };
    // Each search starts where the previous line was found. A line logged before its predecessor
    // is therefore missed: if "END Copying Files" came before "BEGIN Copying Files", the search
    // from BEGIN's position finds nothing and the assertion names that line.
    std::size_t at = 0;
    for (const wchar_t* line : inOrder) {
        std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::wstring::npos) << "missing or out of order: " << testing::PrintToString(std::wstring(line));
        // The cursor moves to the start of the match, not past it, so two identical lines in a row
        // could match the same spot.
        at = found;
    }
    // The package has no task items: no task phase frames an empty log block.
    EXPECT_EQ(log.find(L"Processing Task Scheduler"), std::wstring::npos);
}

// A directory with the uninstaller's file name in the run's temporary folder makes its extraction
// fail. The run then ends with 28 before any installation-folder log exists.
TEST(InstallDriver, MissingUninstallerEndsWithCode28AndTheLogSaysWhy) {
    DriverPackage d(L"driver-nouninst");
    // The uninstaller cannot be placed in the temporary folder (a folder
    // stands where it goes), as when security software blocks it.
    ASSERT_TRUE(::CreateDirectoryW((d.pkg.tempFolder() + L"\\S-Uninstall-DriverProbe.exe").c_str(), nullptr));
    auto r = d.run();
    EXPECT_EQ(r.exitCode, 28u);
    auto report = d.pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    // rfind with position 0 only matches at the very start, so the first report line must begin
    // with this text.
    EXPECT_EQ((*report)[0].rfind(L"ERROR: The uninstaller could not be located to be written for the install.", 0), 0u);
    // The log stays in the setup folder, where it was created.
    const std::wstring log = e2e::ReadUtf16File(d.pkg.path(L"Install Log-DriverProbe.txt"));
    EXPECT_NE(log.find(L" - Extract the uninstall program and temporarily place in user's temp folder"),
              std::wstring::npos);
    EXPECT_NE(log.find(L" - ERROR: The uninstaller could not be located to be written for the install."),
              std::wstring::npos);
}

// The definition is rewritten after the constructor, so this run installs "Manifest Probe". Its
// OPENPROGRAM names tool.exe in the package folder, whose manifest beside it asks for
// requireAdministrator.
TEST(InstallDriver, ManifestAskingForAdministratorTurnsElevationOn) {
    DriverPackage d(L"driver-manifest");
    d.pkg.writeFile(L"tool.exe", "MZ");
    d.pkg.writeFile(L"tool.exe.manifest",
                    "<assembly><trustInfo><security><requestedPrivileges>"
                    "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"
                    "</requestedPrivileges></security></trustInfo></assembly>");
    d.pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Manifest Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                          L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n<MISCELLANEOUS>\r\n"
                          L"OPENPROGRAM:" + d.pkg.path(L"tool.exe") + L" /start\r\n</MISCELLANEOUS>\r\n",
                          true);
    EXPECT_EQ(d.run().exitCode, 0u);
    const std::wstring log = d.log();
    // The exit code is 0 and both log lines are expected. Detecting the level and switching to
    // elevation is logged, and the run still succeeds.
    EXPECT_NE(log.find(L" - OpenProgram's detected requestedExecutionLevel: requireAdministrator"), std::wstring::npos);
    EXPECT_NE(log.find(L" - Because the requestedExecutionLevel specifies needing admin or highestavailable, the "
                       L"program has been changed to be run as an elevated admin"),
              std::wstring::npos);
}

// The first run item waits and writes ran.txt only if app.exe is already in the target. The marker
// therefore shows that the item ran after the files were copied and before the setup returned.
TEST(InstallDriver, RunsProgramItemsWaitingForThem) {
    DriverPackage d(L"driver-run");
    const std::wstring marker = d.pkg.path(L"ran.txt");
    const std::wstring started = d.pkg.path(L"started.txt");
    // The definition replaces the constructor's one. Here OPENPROGRAM names the package's own
    // Setup.exe, which the /NOAUTORUN switch in run() keeps from being started.
    d.pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:Run Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
        L"</INSTALL>\r\n<RUNPROGRAMS>\r\nC:\\windows\\system32\\cmd.exe /c if exist \"" + d.target +
        L"\\app.exe\" echo ran> \"" + marker + L"\"\r\n"
        L"C:\\windows\\system32\\cmd.exe /c echo started> \"" + started + L"\"<NOWAIT>\r\n"
        L"</RUNPROGRAMS>\r\n<MISCELLANEOUS>\r\nOPENPROGRAM:" + d.pkg.path(L"Setup.exe") + L"\r\n"
        L"SETINSTALLEDPATCH:PatchA, PatchB\r\n</MISCELLANEOUS>\r\n",
        true);
    auto r = d.run();
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(marker)) << "the item ran, saw the installed file, and ended before the setup did";
    const std::wstring log = d.log();
    EXPECT_NE(log.find(L" - RUN PROGRAM (runmode 0): C:\\windows\\system32\\cmd.exe /c if exist"), std::wstring::npos);
    EXPECT_NE(log.find(L" - RUN PROGRAM SUCCESSFUL"), std::wstring::npos);
    EXPECT_NE(log.find(L" - RUN PROGRAM (NO WAIT, runmode 0): C:\\windows\\system32\\cmd.exe /c echo started>"),
              std::wstring::npos);
    // The <NOWAIT> item may finish after the setup has exited, so its file is polled for up to 50
    // × 100 ms = 5 seconds.
    for (int i = 0; i < 50 && !e2e::PathExists(started); ++i) ::Sleep(100);
    EXPECT_TRUE(e2e::PathExists(started)) << "the <NOWAIT> item was started";
    // Setup.exe's own manifest asks for highestAvailable.
    EXPECT_NE(log.find(L" - OpenProgram's detected requestedExecutionLevel: highestAvailable"), std::wstring::npos);
    EXPECT_NE(log.find(L" - Because the requestedExecutionLevel specifies needing admin or highestavailable"),
              std::wstring::npos);

    const std::wstring record = d.target + L"\\kvxpatch.dat";
    const DWORD attributes = ::GetFileAttributesW(record.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    const std::wstring text = e2e::ReadUtf16File(record);
    EXPECT_EQ(text, L"PatchA/*\\\r\nPatchB/*\\\r\n");
    ::SetFileAttributesW(record.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Setup.exe, a.exe and a UTF-8-free KVXset.dat are copied into "~temp\pkg" in the package folder,
// and the setup runs from there with that folder as its working directory. Each setting should log
// its own move mode.
TEST(InstallDriver, FileMovesOnlyWhenRunFromTheTemporaryFolder) {
    struct Case {
        const wchar_t* setting;
        const wchar_t* line;
    } cases[] = {
        {L"", L" - File installation mode: Attempt move for larger files, otherwise copy"},
        {L"ALLOWINSTALLFILEMOVES:45\r\n", L" - File installation mode: Attempt move for files over 45MB, otherwise copy"},
        {L"ALLOWINSTALLFILEMOVES:1\r\n", L" - File installation mode: Attempt move for all files"},
    };
    for (const auto& c : cases) {
        // Every case makes a new Package under the same name "driver-temp", so each iteration
        // starts from that fixture's fresh folder.
        Package pkg(L"driver-temp");
        // The package lies inside the run's temporary folder.
        const std::wstring inner = L"~temp\\pkg";
        // The flag file is written empty beside the copied setup, next to the KVXset.dat written
        // below.
        pkg.writeFile(inner + L"\\bp-kvxsetflag.dat", "");
        ::CopyFileW(pkg.path(L"a.exe").c_str(), pkg.path(inner + L"\\a.exe").c_str(), FALSE);
        std::wstring text = L"<PROGRAMINFO>\r\nNAME:Temp Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\a.exe<TO><PROGRAMFOLDER>\\a.exe\r\n"
                            L"</INSTALL>\r\n<MISCELLANEOUS>\r\n" + std::wstring(c.setting) + L"</MISCELLANEOUS>\r\n";
        // Each wchar_t is narrowed to one char, which keeps the text intact only while it is
        // ASCII, as this definition is.
        pkg.writeFile(inner + L"\\KVXset.dat", std::string(text.begin(), text.end()));  // ASCII text
        ::CopyFileW(pkg.path(L"Setup.exe").c_str(), pkg.path(inner + L"\\Setup.exe").c_str(), FALSE);
        const std::wstring target = pkg.path(L"target");
        ::CreateDirectoryW(target.c_str(), nullptr);
        auto r = pkg.runProgram(pkg.path(inner + L"\\Setup.exe"), L"/SILENT /D=\"" + target + L"\"", pkg.path(inner));
        EXPECT_EQ(r.exitCode, 0u) << c.line;
        // The log is taken as raw bytes and the expected line is narrowed char by char. The match
        // therefore needs the log to hold those single-byte characters.
        std::string log = e2e::ReadFileBytes(target + L"\\KVXLastInstallLog.txt");
        std::string wanted(c.line, c.line + wcslen(c.line));
        EXPECT_NE(log.find(wanted), std::string::npos) << wanted;
    }
}

// The same ALLOWINSTALLFILEMOVES:45 that allows moves for files over 45 MB in the previous test
// still logs "Copy" when the setup runs from the package folder.
TEST(InstallDriver, FilesAreCopiedWhenNotRunFromTheTemporaryFolder) {
    DriverPackage d(L"driver-copy", L"<MISCELLANEOUS>\r\nALLOWINSTALLFILEMOVES:45\r\n</MISCELLANEOUS>\r\n");
    EXPECT_EQ(d.run().exitCode, 0u);
    EXPECT_NE(d.log().find(L" - File installation mode: Copy"), std::wstring::npos);
}

}  // namespace
