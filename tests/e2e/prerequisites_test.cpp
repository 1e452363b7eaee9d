// Custom prerequisites in silent runs: checker-program checks that pass and
// that fail, what a failed block's action does (stop,
// the package's installer programs now or just before the installation, the
// internet-update helper), and the log's results block.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

// A package with one custom prerequisite block, the probe beside Setup.exe
// and a folder of its own to install into.
struct PrerequisitePackage {
    PrerequisitePackage(const std::wstring& name, const std::wstring& block) : pkg(name) {
        pkg.writeFile(L"app.exe", "MZ");
        ::CopyFileW((e2e::TestProgramFolder() + L"\\prerequisite_probe.exe").c_str(), pkg.path(L"probe.exe").c_str(), FALSE);
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Prerequisite Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                            L"<PREREQUISITES>\r\nCUSTOMPREREQUISITE:Probe Runtime\r\n" +
                                block +
                                L"\r\n/CUSTOMPREREQUISITE\r\n</PREREQUISITES>\r\n"
                                L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                            true);
    }
    // Every run adds /NOAUTORUN and installs into the package's own "installed" folder; only the
    // mode switch varies, /SILENT by default.
    e2e::RunResult run(const std::wstring& mode = L"/SILENT") {
        return pkg.run(mode + L" /NOAUTORUN /D=\"" + pkg.path(L"installed") + L"\"");
    }
    // The tests read this log only after a run that installed, since it lies in the installation
    // folder.
    std::wstring installedLog() const { return e2e::ReadUtf16File(pkg.path(L"installed\\KVXLastInstallLog.txt")); }
    // The tests read this log after a run that ended on a failed block, when no installation
    // folder log is written.
    std::wstring abortLog() const { return e2e::ReadUtf16File(pkg.path(L"Install Log-PrerequisiteProbe.txt")); }
    // The first line of the silent error report, or an empty string when no report exists or it
    // has no lines, so a comparison fails rather than crashing.
    std::wstring silentShort() const {
        const auto report = pkg.silentErrorReport();
        return report && !report->empty() ? report->front() : L"";
    }
    Package pkg;
};

// Substring test used for log and report text.
bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// File and registry checks, and the stop that follows a failed block, are
// checked in process (unit tests); checker programs need a real program.
TEST(CustomPrerequisites, CheckerProgramsPassAndFail) {
    // Each case pairs a RUNCHECKEXE line with whether the block should pass and one line the
    // results block must then contain.
    const struct {
        std::wstring check;
        bool passes;
        std::wstring resultLine;
    } cases[] = {
        {L"RUNCHECKEXE:probe.exe check-pass", true,
         L"Success on RunCheckEXE: 'probe.exe check-pass'. It reported that its checks passed. [Exit Code: 0]"},
        {L"RUNCHECKEXE:probe.exe check-fail NoRuntime", false,
         L"It reported that its checks failed. Specific reason: NoRuntime [Exit Code: 0]"},
        {L"RUNCHECKEXE:absent.exe", false, L"Failed RunCheckEXE: 'absent.exe'. Could not run this program."},
    };
    // Each case builds a fresh package under the same name; ACTIONTOTAKE:0 makes a failed block
    // stop the run, which ends silently with exit code 17.
    for (const auto& c : cases) {
        PrerequisitePackage p(L"prereq-check", c.check + L"\r\nACTIONTOTAKE:0");
        const e2e::RunResult result = p.run();
        EXPECT_EQ(result.exitCode, c.passes ? 0u : 17u) << c.check;
        // A passing case installed, so its log is in the installation folder; a failing one ended
        // early, so its log lies beside the package.
        const std::wstring log = c.passes ? p.installedLog() : p.abortLog();
        EXPECT_TRUE(Contains(log, L"**CUSTOM PREREQUISITE CHECK RESULTS**\r\n\r\nChecking Probe Runtime\r\n"
                                  L"All checks must be successful for this prerequisite to pass (AND mode).\r\n"))
            << c.check << "\n" << log;
        EXPECT_TRUE(Contains(log, c.resultLine)) << c.check << "\n" << log;
        EXPECT_TRUE(Contains(log, c.passes ? L"Prerequisite passed." : L"Prerequisite failed.")) << c.check;
        // Only a stop gets the short silent message and the log's explanation of why installation
        // ends.
        if (!c.passes) {
            EXPECT_EQ(p.silentShort(), L"Probe Runtime is required but has not been installed on this system.");
            EXPECT_TRUE(Contains(log, L"A required component, Probe Runtime, does not exist on the machine. "
                                      L"Therefore program installation cannot proceed and will now end."));
        }
    }
}

// The block's checker reports failure, yet /BYPASSCHECKS lets the run install with exit code 0 and
// leaves no "Checking Probe Runtime" line in the log.
TEST(CustomPrerequisites, BypassChecksEvaluatesNoBlock) {
    PrerequisitePackage p(L"prereq-bypass", L"RUNCHECKEXE:probe.exe check-fail NoRuntime\r\nACTIONTOTAKE:0");
    EXPECT_EQ(p.pkg.run(L"/SILENT /NOAUTORUN /BYPASSCHECKS /D=\"" + p.pkg.path(L"installed") + L"\"").exitCode, 0u);
    EXPECT_FALSE(Contains(p.installedLog(), L"Checking Probe Runtime"));
}

// The component is a file the installer program writes; the block checks for it.
TEST(CustomPrerequisites, PackageInstallersRunNowOrBeforeTheInstallation) {
    // Both RUNFILENOW values, each with an installer mode that writes the marker file and one that
    // writes nothing; the failed installation ends with exit code 18.
    const struct {
        const wchar_t* runFileNow;
        const wchar_t* installer;
        DWORD exitCode;
    } cases[] = {
        {L"1", L"install", 0}, {L"0", L"install", 0}, {L"1", L"install-nothing", 18}, {L"0", L"install-nothing", 18},
    };
    for (const auto& c : cases) {
        // A separate package gives the marker a path outside the installing package's folder.
        Package probe(L"prereq-marker");
        const std::wstring marker = probe.path(L"component.txt");
        // The block passes only when the marker exists; ACTIONTOTAKE:4 runs probe.exe with the
        // chosen mode and the marker path, so "install" makes the check pass afterwards and
        // "install-nothing" leaves it failing.
        PrerequisitePackage p(L"prereq-install", L"FILE:" + marker + L"\r\nACTIONTOTAKE:4\r\nRUNFILENOW:" + c.runFileNow +
                                                     L"\r\nRUNFILE:probe.exe " + c.installer + L" \"" + marker + L"\"");
        const e2e::RunResult result = p.run();
        const std::wstring label = std::wstring(L"RUNFILENOW:") + c.runFileNow + L" " + c.installer;
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        if (c.exitCode == 0) {
            EXPECT_TRUE(e2e::PathExists(marker)) << label;
            EXPECT_TRUE(e2e::PathExists(p.pkg.path(L"installed\\app.exe"))) << label;
        } else {
            EXPECT_EQ(p.silentShort(), L"Probe Runtime is required but has not been installed on this system. "
                                       L"Installation from included installation program was attempted but was not "
                                       L"successful.")
                << label;
        }
        // The preinstall section of the log is checked only for RUNFILENOW:0, the case where the
        // installer runs just before the installation.
        if (std::wstring(c.runFileNow) == L"0") {
            const std::wstring log = c.exitCode == 0 ? p.installedLog() : p.abortLog();
            EXPECT_TRUE(Contains(log, L" - BEGIN Preinstall Prerequisite installations\r\n")) << log;
            EXPECT_TRUE(Contains(log, L" - Running all .EXE's needed to install Probe Runtime\r\n")) << log;
            EXPECT_TRUE(Contains(log, c.exitCode == 0 ? L" - Success on Probe Runtime - it was successfully installed "
                                                         L"and now exists."
                                                       : L" - ERROR: Because the prerequisite failed, the install "
                                                         L"cannot continue."))
                << log;
        }
    }
}

// An installer that cannot be started ends the silent run with exit code 19, a different code from
// an installer that ran but did not install.
TEST(CustomPrerequisites, InstallerThatCannotStartEndsWithItsCode) {
    // A run list of separators alone names no program: the message says so
    // rather than naming an empty one.
    const struct {
        const wchar_t* runFile;
        const wchar_t* named;
    } cases[] = {{L"absent-installer.exe", L"absent-installer.exe"}, {L"<RUN> <RUN>", L"(none given)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.runFile)));
        PrerequisitePackage p(L"prereq-nostart", L"FILE:C:\\nothing-here.txt\r\nACTIONTOTAKE:4\r\nRUNFILENOW:1\r\n"
                                                 L"RUNFILE:" + std::wstring(c.runFile));
        EXPECT_EQ(p.run().exitCode, 19u);
        const auto report = p.pkg.silentErrorReport();
        // The report must have at least four lines, since its fourth line names the program that
        // could not start.
        ASSERT_TRUE(report && report->size() >= 4);
        EXPECT_EQ(report->front(), L"Probe Runtime is required but has not been installed on this system. The "
                                   L"included installation program could not be run.");
        EXPECT_EQ(report->at(3), L"Error: The installation program " + std::wstring(c.named) +
                                     L" could not be started. The component was not installed and thus this program "
                                     L"can not be installed.");
    }
}

// ACTIONTOTAKE:2 would send the user to the web page; a silent run opens nothing and stops with
// exit code 17, the same as a plain stop.
TEST(CustomPrerequisites, WebPageActionEndsASilentRunWithoutABrowser) {
    PrerequisitePackage p(L"prereq-webpage", L"FILE:C:\\nothing-here.txt\r\nACTIONTOTAKE:2\r\n"
                                             L"WEBPAGE:https://runtime.example/download");
    EXPECT_EQ(p.run().exitCode, 17u);
    EXPECT_TRUE(Contains(p.abortLog(), L"A required component, Probe Runtime, does not exist on the machine and was "
                                       L"not installed."));
}

// The helper reads a requirement-links list that lies on this machine, so
// nothing is downloaded: the list names the probe as the installer.
TEST(CustomPrerequisites, InternetUpdateHelperInstallsTheListedComponent) {
    // The list either names PROBERUNTIME, matching IUNAME, or only another component, so the
    // helper has nothing to install.
    for (const bool listed : {true, false}) {
        Package probe(L"prereq-marker");
        const std::wstring marker = probe.path(L"component.txt");
        const std::wstring list = probe.path(L"reqlinks.txt");
        // ACTIONTOTAKE:3 hands the block to the internet update helper, which must be copied
        // beside Setup.exe; IUFILE points it at the local list.
        PrerequisitePackage p(L"prereq-helper", L"FILE:" + marker + L"\r\nACTIONTOTAKE:3\r\nIUNAME:PROBERUNTIME\r\n"
                                                    L"IUFILE:" + list + L"\r\nWEBPAGE:https://runtime.example/download");
        ::CopyFileW((e2e::ShippedDir() + L"\\KVXInternetUpdater.exe").c_str(),
                    p.pkg.path(L"KVXInternetUpdater.exe").c_str(), FALSE);
        // Casts each UTF-16 character to one byte so the paths can be written into the list as
        // narrow text.
        const auto narrow = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
        // One list line of name, installer path and installer arguments separated by "|", for
        // example "OTHER|<folder>\probe.exe|install "<marker>"" in the unlisted case.
        const std::string line = std::string(listed ? "PROBERUNTIME" : "OTHER") + "|" +
                                 narrow(p.pkg.path(L"probe.exe")) + "|install \"" + narrow(marker) + "\"\r\n";
        {
            // The list is written as raw bytes, with no byte-order mark, replacing any list from
            // an earlier iteration.
            HANDLE file = ::CreateFileW(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            ::CloseHandle(file);
        }
        const e2e::RunResult result = p.run();
        // A listed component installs the marker and the run ends with 0; an unlisted one leaves
        // the block failed, ending with 18.
        EXPECT_EQ(result.exitCode, listed ? 0u : 18u) << (listed ? "listed" : "not listed");
        EXPECT_EQ(e2e::PathExists(marker), listed);
        if (!listed) {
            EXPECT_EQ(p.silentShort(), L"Probe Runtime is required but has not been installed on this system. Download "
                                       L"and installation through the internet update helper was attempted but was "
                                       L"not successful.");
        }
    }
}

}  // namespace
