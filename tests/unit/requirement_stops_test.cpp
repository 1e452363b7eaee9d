// A package whose needs this computer does not meet ends the run before
// anything is installed, with the exit code and the texts a deployment
// script reads: each system requirement above the machine, and a custom
// prerequisite that fails with nothing offered.  The checks run in this
// process against the real machine, files and registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "definition_test_support.h"
#include "machine/system_measurements.h"
#include "prerequisites/custom_prerequisites.h"
#include "prerequisites/requirements.h"
#include "requirement_fixture.h"

namespace {

using requirement_test::RequirementRun;

// Builds a definition with a program-info block, the given lines between PREREQUISITES tags, and
// an empty INSTALL block, then parses it. Each view is followed by CRLF, so a view that itself
// holds "\r\n" becomes several definition lines, which the combined cases below rely on.
definition::ProgramSettings SettingsWith(std::initializer_list<std::wstring_view> prerequisites) {
    std::vector<std::wstring_view> lines{L"<PREREQUISITES>"};
    lines.insert(lines.end(), prerequisites);
    lines.push_back(L"</PREREQUISITES>");
    std::wstring text = L"<PROGRAMINFO>\r\nNAME:Requirement Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n";
    for (auto line : lines) text.append(line).append(L"\r\n");
    text += L"<INSTALL>\r\n</INSTALL>\r\n";
    return definition_test::Parse(text);
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

// Each requirement is set far above any real machine or low enough to pass, so the outcome does
// not depend on the hardware. silentStart is only a prefix because the texts end with values
// measured on this machine.
TEST(SystemRequirementStops, EachRequirementAboveThisMachineEndsTheRunWithItsCode) {
    // The speed cases expect code 32 only when a processor speed could be measured. With
    // firstMegahertz at 0 they expect the run to go on.
    const bool speed = machine::MeasureProcessors().firstMegahertz > 0;
    const struct {
        const wchar_t* requirement;
        int exitCode;  // 0: the run goes on
        const wchar_t* silentStart;
    } cases[] = {
        {L"RAM:999G", 31, L"Not enough memory (RAM). Your computer must have 999GB of memory (RAM). Your computer only has "},
        {L"CPU:999G", speed ? 32 : 0, L"Not enough CPU speed. Your computer's CPU speed must be at least 999 Ghz."},
        {L"CPUALL:999G", speed ? 32 : 0,
         L"Not enough CPU speed. Your computer's CPU speed (total of all processors/cores) must be at least 999 Ghz."},
        {L"CPUCOUNT:999", 32, L"Not enough CPU cores/processors. You must have at least 999. You only have "},
        {L"VIDEORES:9999x9999", 33,
         L"Display resolution inadequate. Your computer must have a display resolution of at least 9999x9999."},
        {L"VIDEOBIT:48", 34, L"Display color depth inadequate. Your computer must have a display resolution with at least 48 bits."},
        // The first failure in the order memory, speed and cores, resolution, depth decides.
        {L"VIDEOBIT:48\r\nCPUCOUNT:999", 32, L"Not enough CPU cores/processors."},
        {L"RAM:16M\r\nCPU:1M\r\nCPUCOUNT:1\r\nVIDEORES:640x480\r\nVIDEOBIT:8", 0, L""},
    };
    // A fresh RequirementRun per case keeps one case's reports and end code from reaching the
    // next.
    for (const auto& c : cases) {
        RequirementRun run;
        run.settings = SettingsWith({c.requirement});
        run.settings.RunMode = definition::RunMode::Silent;
        // The tests below use EndOf's result as empty when the check let the run go on, and
        // otherwise as holding the exit code.
        const auto end = run.EndOf([&] { prerequisites::CheckSystemRequirements(run.context); });
        // A passing case must leave no report at all, not only no exit.
        if (c.exitCode == 0) {
            EXPECT_FALSE(end) << c.requirement;
            EXPECT_TRUE(run.notices.reports.empty()) << c.requirement;
            continue;
        }
        // A failing case must end with exactly one report. Its message must be non-empty, but its
        // wording is not fixed here.
        ASSERT_TRUE(end) << c.requirement;
        EXPECT_EQ(*end, c.exitCode) << c.requirement;
        ASSERT_EQ(run.notices.reports.size(), 1u) << c.requirement;
        EXPECT_TRUE(StartsWith(run.notices.reports[0].silentShort, c.silentStart))
            << c.requirement << ": " << testing::PrintToString(run.notices.reports[0].silentShort);
        EXPECT_FALSE(run.notices.reports[0].message.empty()) << c.requirement;
    }
}

// Fails the test if the custom-prerequisite phase offers anything, since the ACTIONTOTAKE:0 cases
// are expected to end without a dialog.
class RequirementDialogNotExpected final : public prerequisites::RequirementDialog {
public:
    void Show(prerequisites::RequirementContext&, const prerequisites::RequirementOffer&) override {
        ADD_FAILURE() << "the dialog was offered";
    }
};

// Creates a current-user key holding a string value named Version for the life of the object, and
// deletes the key on destruction. The data size passed counts the terminating null.
class RegistryValue {
public:
    RegistryValue(const std::wstring& key, const std::wstring& data) : key_(key) {
        HKEY k;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
        ::RegSetValueExW(k, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(k);
    }
    ~RegistryValue() { ::RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }

private:
    std::wstring key_;
};

// Reads the system folder into a zeroed MAX_PATH buffer. Both the probed library path and
// run.system come from it.
std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// Each case is one prerequisite in AND mode with a single FILE or REGISTRY check. "2.10" passes
// ">=2.9" and fails ">=3.0", so values are compared as versions: compared as text, "2.10" would
// sort below "2.9".
TEST(CustomPrerequisiteStops, AFailedFileOrRegistryCheckWithNothingOfferedEndsWith17) {
    // The process id in the key name keeps concurrent test processes from sharing one key.
    const std::wstring key = L"Software\\KvxPrereqStop" + std::to_wstring(::GetCurrentProcessId());
    RegistryValue value(key, L"2.10");
    // The system library is expected to carry a version of at least 1.0 and below 999.0; the
    // ".missing" variant names a file that does not exist.
    const std::wstring library = SystemFolder() + L"\\kernel32.dll";
    const struct {
        std::wstring check;
        bool passes;
        std::wstring resultLine;
    } cases[] = {
        {L"FILE:" + library + L">=1.0", true, L"Successful file check on '" + library + L"'. Its reported version was '"},
        {L"FILE:" + library + L">=999.0", false, L"' but needed to have a version of at least '999.0'"},
        {L"FILE:" + library + L".missing", false, L"File could not be found / does not exist."},
        {L"REGISTRY:HKEY_CURRENT_USER\\" + key + L"<VALUE>Version<IF>>=2.9", true,
         L"The content of this value was '2.10' and needed to be greater than or equal to '2.9'."},
        {L"REGISTRY:HKEY_CURRENT_USER\\" + key + L"<VALUE>Version<IF>>=3.0", false,
         L"The content of this value was '2.10' but needed to be greater than or equal to '3.0'."},
    };
    for (const auto& c : cases) {
        RequirementRun run;
        run.system = SystemFolder();
        // The block gives the prerequisite's name, then its one check, then ACTIONTOTAKE:0, and is
        // closed by /CUSTOMPREREQUISITE.
        run.settings = SettingsWith({L"CUSTOMPREREQUISITE:Probe Runtime", c.check, L"ACTIONTOTAKE:0",
                                     L"/CUSTOMPREREQUISITE"});
        run.settings.RunMode = definition::RunMode::Silent;
        requirement_test::NoPrograms noPrograms;
        RequirementDialogNotExpected dialog;
        const auto end =
            run.EndOf([&] { prerequisites::EvaluateCustomPrerequisites(run.context, noPrograms, dialog); });
        // Evaluation writes its log into the parsed prerequisite's ResultText, so it is read from
        // the settings after the run.
        ASSERT_EQ(run.settings.CustomPrerequisites.size(), 1u);
        const auto& text = run.settings.CustomPrerequisites[0].ResultText;
        // At least the heading, the mode line and the verdict must be present. The check's own
        // line is searched for anywhere in the text.
        ASSERT_GE(text.size(), 3u) << c.check;
        EXPECT_EQ(text[0], L"Checking Probe Runtime");
        EXPECT_EQ(text[1], L"All checks must be successful for this prerequisite to pass (AND mode).");
        EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                                [&](const std::wstring& line) { return line.find(c.resultLine) != std::wstring::npos; }))
            << c.check << "\n" << testing::PrintToString(text);
        EXPECT_EQ(text.back(), c.passes ? L"Prerequisite passed." : L"Prerequisite failed.") << c.check;
        if (c.passes) {
            EXPECT_FALSE(end) << c.check;
            EXPECT_TRUE(run.notices.reports.empty()) << c.check;
            continue;
        }
        // A failed prerequisite with nothing offered ends the run with 17, one silent report and
        // one abort-log line naming the prerequisite.
        EXPECT_EQ(end, 17) << c.check;
        ASSERT_EQ(run.notices.reports.size(), 1u) << c.check;
        EXPECT_EQ(run.notices.reports[0].silentShort, L"Probe Runtime is required but has not been installed on this system.");
        EXPECT_EQ(run.notices.abortLog, std::vector<std::wstring>{L"A required component, Probe Runtime, does not exist on "
                                                               L"the machine. Therefore program installation cannot "
                                                               L"proceed and will now end."});
    }
}

}  // namespace
