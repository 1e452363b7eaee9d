// Access trusted locations and Office first-run values become registry
// statements (numbered past the locations already there, in the view each
// hive's statements write to), and the registry phase then writes them with
// their undo lines, against the real registry of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/office_settings.h"
#include "engine/registry_statements.h"
#include "journal_test_support.h"
#include "engine/registry.h"
#include "session/session.h"

namespace {

using Lines = std::vector<std::wstring>;

// Access 12.0 trusted-locations key under HKEY_CURRENT_USER; the first test creates Location1 and
// Location2 beneath it so the new entries must take the next numbers.
const std::wstring kTrusted = L"SOFTWARE\\Microsoft\\Office\\12.0\\Access\\Security\\Trusted Locations";

// Renders each statement as its view, a colon and its key, for example
// "32:HKEY_CURRENT_USER\...\Location3", so a whole list compares as strings in one expectation.
Lines Keys(const std::vector<definition::RegistryStatement>& list) {
    Lines out;
    for (const auto& st : list) out.push_back(std::to_wstring(st.View) + L":" + st.Key);
    return out;
}
// Same rendering as Keys but with the statement's full text, so value names, data, types and
// conditions are all part of the comparison.
Lines Texts(const std::vector<definition::RegistryStatement>& list) {
    Lines out;
    for (const auto& st : list) out.push_back(std::to_wstring(st.View) + L":" + st.Text);
    return out;
}

class OfficeSettings : public testing::Test {
protected:
    // Deletes the Office 12.0 and 16.0 keys first so locations or values left by an earlier run
    // cannot shift the numbering or hide a value behind its not-exist condition.
    void SetUp() override {
        ::SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\12.0");
        ::SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\16.0");
        // Called before any test reads the registry through the engine, as ReadValue and the
        // registry phase do later.
        engine::SelectRegistryAccess(s, false);
        // The expected Path value is this folder with a trailing backslash added, and Description
        // is ProgramName followed by VersionSuffix, giving "Probe 1.0".
        s.InstallFolder = L"C:\\Program Files\\Probe";
        s.ProgramName = L"Probe";
        s.VersionSuffix = L" 1.0";
    }
    // Removes the same keys again so the test prefix keeps none of the values the registry phase
    // wrote.
    void TearDown() override {
        ::SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\12.0");
        ::SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\16.0");
    }
    // A fresh session for each test; the statement lists start empty, so the expectations count
    // only what the call under test added.
    session::Session s;
};

// With Location1 and Location2 already present, the install folder becomes Location3 and the extra
// path Location4.
TEST_F(OfficeSettings, TrustedLocationsTakeTheNextFreeNumbers) {
    // Creates the two existing locations as empty keys; only their names matter for the numbering.
    for (const wchar_t* n : {L"\\Location1", L"\\Location2"}) {
        HKEY k = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kTrusted + n).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &k, nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(k);
    }
    // A second trusted path on a network share; it is expected as Location4 with the same
    // Description and AllowSubfolders values as the install folder.
    s.AccessTl = L"\\\\server\\share\\data\\";
    engine::AddAccessTrustedLocation(s, L"12.0");
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + kTrusted;
    // Every HKEY_CURRENT_USER statement here is in view 32.
    EXPECT_EQ(Keys(s.items.CreateKeyStatements), (Lines{L"32:" + cu + L"\\Location3", L"32:" + cu + L"\\Location4"}));
    // Order matters: Location3's three values, then AllowNetworkLocations on the Trusted Locations
    // key itself, then Location4's three values.
    EXPECT_EQ(Texts(s.items.SetKeyValueStatements),
              (Lines{L"32:" + cu + L"\\Location3<VALUE>Path<TO>C:\\Program Files\\Probe\\",
                     L"32:" + cu + L"\\Location3<VALUE>Description<TO>Probe 1.0",
                     L"32:" + cu + L"\\Location3<VALUE>AllowSubfolders<TO>1<TYPE>DWORD",
                     L"32:" + cu + L"<VALUE>AllowNetworkLocations<TO>1<TYPE>DWORD",
                     L"32:" + cu + L"\\Location4<VALUE>Path<TO>\\\\server\\share\\data\\",
                     L"32:" + cu + L"\\Location4<VALUE>Description<TO>Probe 1.0",
                     L"32:" + cu + L"\\Location4<VALUE>AllowSubfolders<TO>1<TYPE>DWORD"}));

    // The registry phase writes them, with the lines that take them back.
    engine::ProcessRegistryStatements(s, engine::RegistryPass::CreateKey);
    // The key pass runs first so the keys exist when the value pass writes into them.
    engine::ProcessRegistryStatements(s, engine::RegistryPass::SetKeyValue);
    // Collects the journal lines of the registry-undo kind that the two passes recorded.
    const Lines undo = journal_test::Listed(s.journal, journal::ChangeKind::RegistryUndo);
    // A created key is undone by deleting it, and the view is carried as a [32BIT] tag in front of
    // the hive.
    EXPECT_EQ(undo.front(), L"DELETEKEY:[32BIT]" + cu + L"\\Location3");
    EXPECT_NE(std::find(undo.begin(), undo.end(), L"DELETEVALUE:[32BIT]" + cu + L"<VALUE>AllowNetworkLocations"),
              undo.end());
    // One undo line per statement: 2 key deletions plus 7 value lines gives 9.
    EXPECT_EQ(undo.size(), 2u + 7u);
}

// A machine-wide scope adds the same location under HKEY_LOCAL_MACHINE in both the 32-bit and
// 64-bit views, after the per-user key.
TEST_F(OfficeSettings, MachineWideInstallationsTrustInBothMachineViewsToo) {
    s.InstallScope = 1;
    engine::AddAccessTrustedLocation(s, L"12.0");
    const Lines keys = Keys(s.items.CreateKeyStatements);
    // Stops the test before indexing if the count differs.
    ASSERT_EQ(keys.size(), 3u);
    // 21 characters cover "32:" (3), "HKEY_CURRENT_USER" (17) and the backslash (1); the
    // HKEY_LOCAL_MACHINE prefixes below are 22 for the same reason.
    EXPECT_EQ(keys[0].substr(0, 21), L"32:HKEY_CURRENT_USER\\");
    EXPECT_EQ(keys[1].substr(0, 22), L"32:HKEY_LOCAL_MACHINE\\");
    EXPECT_EQ(keys[2].substr(0, 22), L"64:HKEY_LOCAL_MACHINE\\");
}

// The required run-time text selects Office version 16.0, which OfficeFirstRunAdded records as a
// comma-terminated entry.
TEST_F(OfficeSettings, FirstRunValuesForTheRequiredAccessVersion) {
    s.AccessOfficeFirstRun = true;
    s.RequiredAccessVersion = L"Access 2016 or 2019 run-time";
    engine::AddOfficeRegistryLines(s);
    EXPECT_EQ(s.OfficeFirstRunAdded, L"16.0,") << "2016 and 2019 share one version";
    const std::wstring office = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Office\\16.0";
    // Only three keys are created; qmenable below is set directly on the Common key, which has no
    // create statement of its own.
    EXPECT_EQ(Keys(s.items.CreateKeyStatements),
              (Lines{L"32:" + office + L"\\Common\\General", L"32:" + office + L"\\FirstRun",
                     L"32:" + office + L"\\Common\\PTWatson"}));
    // Every value carries <IF><NOTEXIST>, so the registry phase writes it only where no value of
    // that name is present.
    EXPECT_EQ(Texts(s.items.SetKeyValueStatements),
              (Lines{L"32:" + office + L"\\Common\\General<VALUE>ShownFirstRunOptin<TO>1<TYPE>DWORD<IF><NOTEXIST>",
                     L"32:" + office + L"\\Common<VALUE>qmenable<TO>0<TYPE>DWORD<IF><NOTEXIST>",
                     L"32:" + office + L"\\Common\\PTWatson<VALUE>PTWOptIn<TO>0<TYPE>DWORD<IF><NOTEXIST>",
                     L"32:" + office + L"\\FirstRun<VALUE>disablemovie<TO>1<TYPE>DWORD<IF><NOTEXIST>"}));

    // A value already there is left as it is.
    HKEY k = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\16.0\\Common", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &k, nullptr);
    // Presets qmenable to 7 before the phase runs, to show the not-exist condition at work.
    const DWORD seven = 7;
    ::RegSetValueExW(k, L"qmenable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof seven);
    ::RegCloseKey(k);
    engine::ProcessRegistryStatements(s, engine::RegistryPass::CreateKey);
    engine::ProcessRegistryStatements(s, engine::RegistryPass::SetKeyValue);
    // Still 7: the existing value was not overwritten.
    EXPECT_EQ(engine::ReadValue(s, HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\16.0\\Common", L"qmenable").number,
              7u);
    // disablemovie did not exist, so it was written with its data 1.
    EXPECT_EQ(engine::ReadValue(s, HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Office\\16.0\\FirstRun", L"disablemovie")
                  .number,
              1u);
}

// Two calls on one session: the first requires Access 2010, which OfficeVersionsFound already
// lists; the second requires nothing.
TEST_F(OfficeSettings, NoFirstRunValuesWhenThatOfficeIsInstalledOrNoneIsAskedFor) {
    s.AccessOfficeFirstRun = true;
    s.RequiredAccessVersion = L"Access 2010";
    s.OfficeVersionsFound = {L"2010"};
    engine::AddOfficeRegistryLines(s);
    // Clearing the requirement makes the second call ask for no version at all.
    s.RequiredAccessVersion.clear();
    engine::AddOfficeRegistryLines(s);
    EXPECT_TRUE(s.items.CreateKeyStatements.empty());
    EXPECT_TRUE(s.items.SetKeyValueStatements.empty());
    // Neither call recorded a version.
    EXPECT_EQ(s.OfficeFirstRunAdded, L"");
}

// An upgrade without an Access prerequisite of its own writes the values
// again for the versions the old installation recorded, when the package
// lets first-run values be given on upgrades.
TEST_F(OfficeSettings, UpgradeWritesFirstRunValuesAgainForTheRecordedVersions) {
    // Each case gives the session flags, the old installation's recorded list and the list
    // expected afterwards. The first case shows blanks trimmed, the empty entry dropped and the
    // repeated 16.0 kept once, in first-seen order. The last case shows a required "Access 2007"
    // giving "12.0," instead of the recorded 16.0.
    const struct {
        const wchar_t* label;
        bool firstRun, onUpgrade;
        const wchar_t* required;
        const wchar_t* recorded;
        const wchar_t* added;
    } cases[] = {
        {L"recorded versions", true, true, L"", L" 16.0, 12.0,,16.0,", L"16.0,12.0,"},
        {L"nothing recorded", true, true, L"", L"", L""},
        {L"not on upgrades", true, false, L"", L"16.0,", L""},
        {L"no first-run values at all", false, true, L"", L"16.0,", L""},
        {L"the prerequisite's version decides", true, true, L"Access 2007", L"16.0,", L"12.0,"},
    };
    for (const auto& c : cases) {
        // A separate session per case so statements from one case do not add to the next; the
        // fixture's session is not used here.
        session::Session fresh;
        fresh.AccessOfficeFirstRun = c.firstRun;
        fresh.AccessOfficeFirstRunOnUpg = c.onUpgrade;
        fresh.RequiredAccessVersion = c.required;
        fresh.old.accessFirstRunAdded = c.recorded;
        engine::AddOfficeRegistryLines(fresh);
        EXPECT_EQ(fresh.OfficeFirstRunAdded, c.added) << c.label;
        // Each entry such as "16.0," is 5 characters and yields 4 value statements, so
        // "16.0,12.0," gives 10 / 5 = 2 versions and 8 statements; this holds only for
        // four-character version texts.
        EXPECT_EQ(fresh.items.SetKeyValueStatements.size(), 4 * (fresh.OfficeFirstRunAdded.size() / 5)) << c.label;
    }
}

}  // namespace
