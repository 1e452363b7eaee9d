// The grammar and comparisons of custom prerequisite checks, the offers the
// missing-requirement dialog settles on, the helper's instructions, and a
// block evaluated against real files and registry keys.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "prerequisites/check_rules.h"
#include "prerequisites/custom_prerequisites.h"
#include "prerequisites/requirement_actions.h"
#include "prerequisites/requirement_commands.h"
#include "prerequisites/requirement_rights.h"
#include "requirement_fixture.h"

namespace {

using namespace prerequisites;

TEST(PrerequisiteRules, FileConditionsAndVersions) {
    const struct {
        const wchar_t* line;
        const wchar_t* path;
        Comparison comparison;
        const wchar_t* version;
        bool satisfied;
    } cases[] = {
        {L"C:\\a\\b.dll", L"C:\\a\\b.dll", Comparison::None, L"1.0", true},
        {L"C:\\a\\b.dll = 2.0", L"C:\\a\\b.dll", Comparison::Equal, L"2.0.0.0", true},
        {L"C:\\a\\b.dll>=2.0", L"C:\\a\\b.dll", Comparison::AtLeast, L"10.0.0.0", true},
        {L"C:\\a\\b.dll=>2.0", L"C:\\a\\b.dll", Comparison::AtLeast, L"1.9.0.0", false},
        {L"C:\\a\\b.dll<=2.0", L"C:\\a\\b.dll", Comparison::AtMost, L"2.0.0.0", true},
        {L"C:\\a\\b.dll=<2.0", L"C:\\a\\b.dll", Comparison::AtMost, L"2.0.0.1", false},
        {L"C:\\a\\b.dll!=2.0", L"C:\\a\\b.dll", Comparison::NotEqual, L"2.0.0.0", false},
        {L"C:\\a\\b.dll>=2.0<=3.0", L"C:\\a\\b.dll", Comparison::Range, L"2.5.0.0", true},
        {L"C:\\a\\b.dll>=2.0<=3.0", L"C:\\a\\b.dll", Comparison::Range, L"3.1.0.0", false},
        {L"<SYSTEMFOLDER64BIT>\\b.dll>=2.0", L"<SYSTEMFOLDER64BIT>\\b.dll", Comparison::AtLeast, L"2.0", true},
    };
    // The parsed path and comparison are checked before the version test, so a parse error shows
    // in its own message.
    for (const auto& c : cases) {
        const FileCondition condition = ParseFileCondition(c.line);
        EXPECT_EQ(condition.path, c.path) << c.line;
        EXPECT_EQ(condition.comparison, c.comparison) << c.line;
        EXPECT_EQ(VersionSatisfies(condition, c.version), c.satisfied) << c.line << " with " << c.version;
    }
}

// Bare text means equality without regard to case. Numeric parts compare by component, so 2.10 is
// at least 2.9. Texts that are equal pass before any ordering is tried. A trailing word such as
// "SP1" must match exactly, so "16.0 SP2" fails ">=14.0 SP1" and "16.0 SP1" fails ">=14.0".
TEST(PrerequisiteRules, RegistryValueConditions) {
    const struct {
        const wchar_t* condition;
        const wchar_t* content;
        bool satisfied;
    } cases[] = {
        {L"Yes", L"yes", true},           {L"=Yes", L"No", false},        {L"!=Yes", L"No", true},
        {L">=14.0", L"16.0", true},       {L">=14.0", L"9.0", false},     {L"<=14.0", L"9.0", true},
        {L">=2.9", L"2.10", true},        {L">=abc", L"ABC", true},       // equal texts pass at once
        {L">=14.0 SP1", L"16.0 SP1", true}, {L">=14.0 SP1", L"16.0 SP2", false}, {L">=14.0", L"16.0 SP1", false},
        {L">=1.0<=2.0", L"1.5", true},    {L">=1.0<=2.0", L"2.5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueSatisfies(ParseValueCondition(c.condition), c.content), c.satisfied)
            << c.condition << " with " << c.content;
}

// The count 21 + 19 × 21 fits minors 0 to 20 for major 14 and for each of majors 15 to 33, ending
// at 33.20. A whole-number version runs from 5 to 25, and the space before the marker is dropped.
// A key without the marker yields just itself.
TEST(PrerequisiteRules, OrGreaterKeys) {
    const auto office = OrGreaterKeys(L"Software\\Microsoft\\Office\\14.0[ORGREATER]");
    ASSERT_FALSE(office.empty());
    EXPECT_EQ(office.front(), L"Software\\Microsoft\\Office\\14.0");
    EXPECT_NE(std::find(office.begin(), office.end(), L"Software\\Microsoft\\Office\\16.0"), office.end());
    EXPECT_EQ(office.back(), L"Software\\Microsoft\\Office\\33.20");
    EXPECT_EQ(office.size(), 21u + 19u * 21u);
    const auto whole = OrGreaterKeys(L"Software\\Runtime v5 [ORGREATER]");
    EXPECT_EQ(whole.front(), L"Software\\Runtime v5");
    EXPECT_EQ(whole.back(), L"Software\\Runtime v25");
    EXPECT_EQ(OrGreaterKeys(L"Software\\Plain").size(), 1u);
}

// Requested action 3 falls back to 2 when the second argument is false or the last is false.
// Action 1 becomes 3 on "LAN" but 2 on "Proxy", and action 4 is kept whatever the other arguments
// are.
TEST(PrerequisiteRules, DialogOffersAndHelperInstructions) {
    EXPECT_EQ(SettleRequirementAction(3, false, L"", true), 2) << "offline";
    EXPECT_EQ(SettleRequirementAction(3, true, L"Modem", false), 2) << "no helper";
    EXPECT_EQ(SettleRequirementAction(3, true, L"Modem", true), 3);
    EXPECT_EQ(SettleRequirementAction(1, true, L"LAN", true), 3);
    EXPECT_EQ(SettleRequirementAction(1, true, L"Proxy", true), 2);
    EXPECT_EQ(SettleRequirementAction(4, false, L"", false), 4);
    EXPECT_EQ(HelperInstructions(L"https://x/list.txt", L"RUNTIME"), L"/URL:https://x/list.txt /DL:RUNTIME");
    // When the name already holds "/DL:", "/RMODE" is inserted and every part keeps its own "/DL:"
    // switch.
    EXPECT_EQ(HelperInstructions(L"https://x/list.txt", L"B /DL:A"), L"/URL:https://x/list.txt /RMODE /DL:B /DL:A");
    // The run list splits at <RUN> in any case and trims each part. The empty part after the final
    // marker is dropped.
    EXPECT_EQ(SplitRunList(L" b.exe /q <RUN> a.exe<run>"), (std::vector<std::wstring>{L"b.exe /q", L"a.exe"}));
}

// A block of real checks: a file in a temporary folder and keys under a
// test key of the current user.
class BlockEvaluation : public testing::Test {
protected:
    // Creates a folder containing present.txt and a registry key ending in Office\\16.0. Both
    // names carry the process id so concurrent runs do not share them.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("kvxprereq" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "present.txt") << "x";
        key_ = L"Software\\KvxPrereqUnit" + std::to_wstring(::GetCurrentProcessId());
        HKEY k;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\Office\\16.0").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                          &k, nullptr);
        ::RegCloseKey(k);
    }
    // Keys are deleted deepest first because RegDeleteKeyW does not delete a key that still has
    // subkeys.
    void TearDown() override {
        ::RegDeleteKeyW(HKEY_CURRENT_USER, (key_ + L"\\Office\\16.0").c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, (key_ + L"\\Office").c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
        std::filesystem::remove_all(folder_);
    }
    std::wstring File(const wchar_t* name) const { return (folder_ / name).wstring(); }
    // Builds a registry check whose key is the full HKEY_CURRENT_USER path under this test's key.
    definition::RegistryCheck Key(const std::wstring& rest) const {
        definition::RegistryCheck check;
        check.Key = L"HKEY_CURRENT_USER\\" + key_ + rest;
        return check;
    }

    requirement_test::RequirementRun run;
    requirement_test::NoPrograms noPrograms;
    std::filesystem::path folder_;
    std::wstring key_;
};

bool Has(const std::vector<std::wstring>& lines, const std::wstring& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::wstring::npos) return true;
    return false;
}

// Mode 0 (AND) fails at the missing file and never checks the registry. Mode 1 (OR) moves on after
// the file failure and finds 16.0 through [ORGREATER], so the block passes. The last result line
// always states the verdict.
TEST_F(BlockEvaluation, AndStopsAtTheFirstFailureOrPassesAtTheFirstSuccess) {
    for (const int mode : {0, 1}) {
        definition::CustomPrerequisite block;
        block.Name = L"Runtime";
        block.ModeToUse = static_cast<std::int16_t>(mode);
        block.Files = {File(L"absent.txt")};
        block.RegistryChecks = {Key(L"\\Office\\14.0[ORGREATER]")};
        run.settings.CustomPrerequisites = {block};
        // The return value is true when the prerequisite failed.
        const bool failed = EvaluatePrerequisite(run.context, noPrograms, 0);
        const auto& text = run.settings.CustomPrerequisites[0].ResultText;
        EXPECT_EQ(failed, mode == 0) << "mode " << mode;
        EXPECT_TRUE(Has(text, L"Failed file check on '" + File(L"absent.txt") +
                                  L"'. File could not be found / does not exist."));
        // AND mode never reaches the registry; OR mode finds the later key.
        EXPECT_EQ(Has(text, L"Office\\16.0'. The key DOES exist."), mode == 1) << "mode " << mode;
        EXPECT_EQ(text.back(), mode == 0 ? L"Prerequisite failed." : L"Prerequisite passed.");
    }
}

// Indices 1 and 2 pick the first and second block, as the results on [0] and [1] show. SpecialFlag
// 3 leaves the block's ResultText empty and turns on AddAccessTrustedLocations.
TEST_F(BlockEvaluation, AgainAfterAnInstallationWithoutText) {
    definition::CustomPrerequisite block;
    block.Name = L"Runtime";
    block.Files = {File(L"present.txt")};
    block.SpecialFlag = 3;
    run.settings.CustomPrerequisites = {block, definition::CustomPrerequisite{}};
    run.settings.CustomPrerequisites[1].Files = {File(L"absent.txt")};
    EXPECT_FALSE(EvaluatePrerequisite(run.context, noPrograms, 1));
    EXPECT_TRUE(EvaluatePrerequisite(run.context, noPrograms, 2));
    EXPECT_TRUE(run.settings.CustomPrerequisites[0].ResultText.empty());
    EXPECT_TRUE(run.state.AddAccessTrustedLocations) << "special flag 3";
    EXPECT_TRUE(run.settings.CustomPrerequisites[1].Failed);
}

}  // namespace
