// The computer a package needs, as a deployment script sees it: each
// requirement above this machine ends a silent run with its exit code and
// silent report, "/BYPASSCHECKS" lifts the start-up checks but not the disk
// check, and requirements the machine meets let the installation go on.
#include <gtest/gtest.h>

#include "fixture/package.h"
#include "machine/system_measurements.h"

namespace {

using e2e::Package;

std::wstring Definition(const std::wstring& requirement) {
    return L"<PROGRAMINFO>\r\nNAME:Requirement Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<PREREQUISITES>\r\n" +
           requirement + L"\r\n</PREREQUISITES>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";
}

// The processor speed Windows reports; 0 when it does not (then no speed
// requirement can fail).
bool ProcessorSpeedKnown() { return machine::MeasureProcessors().firstMegahertz > 0; }

struct Outcome {
    DWORD exitCode;
    std::wstring silentShort;  // the report's first line, or empty
};

Outcome RunWith(const std::wstring& name, const std::wstring& requirement, const std::wstring& switches) {
    Package pkg(name);
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(Definition(requirement), true);
    const e2e::RunResult result = pkg.run(L"/SILENT /NOAUTORUN /D=\"" + pkg.path(L"installed") + L"\" " + switches);
    const auto report = pkg.silentErrorReport();
    return {result.exitCode, report && !report->empty() ? report->front() : L""};
}

TEST(SystemRequirements, EachRequirementAboveThisMachineEndsASilentRun) {
    const bool speed = ProcessorSpeedKnown();
    const struct {
        const wchar_t* requirement;
        DWORD exitCode;
        const wchar_t* silentStart;
    } cases[] = {
        {L"RAM:999G", 31, L"Not enough memory (RAM). Your computer must have 999GB of memory (RAM). Your computer only has "},
        {L"CPU:999G", speed ? 32u : 0u, L"Not enough CPU speed. Your computer's CPU speed must be at least 999 Ghz."},
        {L"CPUALL:999G", speed ? 32u : 0u,
         L"Not enough CPU speed. Your computer's CPU speed (total of all processors/cores) must be at least 999 Ghz."},
        {L"CPUCOUNT:999", 32, L"Not enough CPU cores/processors. You must have at least 999. You only have "},
        {L"VIDEORES:9999x9999", 33,
         L"Display resolution inadequate. Your computer must have a display resolution of at least 9999x9999."},
        {L"VIDEOBIT:48", 34, L"Display color depth inadequate. Your computer must have a display resolution with at least 48 bits."},
    };
    for (const auto& c : cases) {
        const Outcome checked = RunWith(L"requirement", c.requirement, L"");
        EXPECT_EQ(checked.exitCode, c.exitCode) << c.requirement;
        if (c.exitCode != 0) {
            EXPECT_EQ(checked.silentShort.rfind(c.silentStart, 0), 0u) << c.requirement << ": " << checked.silentShort;
        }
        EXPECT_EQ(RunWith(L"requirement-bypassed", c.requirement, L"/BYPASSCHECKS").exitCode, 0u)
            << c.requirement << " with /BYPASSCHECKS";
    }
}

TEST(SystemRequirements, RequirementsThisMachineMeetsLetTheInstallationGoOn) {
    EXPECT_EQ(RunWith(L"requirement-met", L"RAM:16M\r\nCPU:1M\r\nCPUCOUNT:1\r\nVIDEORES:640x480\r\nVIDEOBIT:8\r\nHD:1M", L"")
                  .exitCode,
              0u);
}

TEST(SystemRequirements, TooLittleOrExactlyTheFreeSpaceEndsEvenWithBypassChecks) {
    for (const wchar_t* switches : {L"", L"/BYPASSCHECKS"}) {
        const Outcome more = RunWith(L"disk-more", L"HD:99999G", switches);
        EXPECT_EQ(more.exitCode, 14u) << switches;
        EXPECT_EQ(more.silentShort.rfind(L"Not enough disk space to install. 99999GB of space is required", 0), 0u)
            << more.silentShort;
    }
    // Exactly the free space fails.  Other programs change the free space
    // while the run goes on: a run is judged only when the free space read
    // before and after it is the same text.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::wstring before = machine::MeasureDisk(L"C").free;
        ASSERT_FALSE(before.empty());
        const Outcome equal = RunWith(L"disk-equal", L"HD:" + before, L"/BYPASSCHECKS");
        if (machine::MeasureDisk(L"C").free != before) continue;
        EXPECT_EQ(equal.exitCode, 14u) << "HD:" << before;
        return;
    }
    ADD_FAILURE() << "the free space kept changing";
}

}  // namespace
