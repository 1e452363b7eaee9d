// The computer a package needs, as a deployment script sees it through
// Setup.exe: a requirement above this machine ends a silent run with its
// exit code and silent report, and "/BYPASSCHECKS" lifts the start-up checks
// but not the disk check.  The other requirement cases run in process
// (SilentOutcomes in the unit tests).
#include <gtest/gtest.h>

#include "fixture/package.h"
#include "machine/system_measurements.h"

namespace {

using e2e::Package;

std::wstring Definition(const std::wstring& requirement) {
    return L"<PROGRAMINFO>\r\nNAME:Requirement Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<PREREQUISITES>\r\n" +
           requirement + L"\r\n</PREREQUISITES>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";
}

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

// Each requirement and its exit code is checked in process (unit tests);
// here one of them shows what Setup.exe makes of it.
TEST(SystemRequirements, ARequirementAboveThisMachineEndsASilentRunUnlessBypassed) {
    const Outcome checked = RunWith(L"requirement", L"CPUCOUNT:999", L"");
    EXPECT_EQ(checked.exitCode, 32u);
    EXPECT_EQ(checked.silentShort.rfind(L"Not enough CPU cores/processors. You must have at least 999. You only have ", 0),
              0u)
        << checked.silentShort;
    EXPECT_EQ(RunWith(L"requirement-bypassed", L"CPUCOUNT:999", L"/BYPASSCHECKS").exitCode, 0u);
}

// Too little space ends a run even with "/BYPASSCHECKS" (in process, in
// the unit tests); so does exactly the free space.
TEST(SystemRequirements, ExactlyTheFreeSpaceEndsEvenWithBypassChecks) {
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
