// The Add/Remove Programs entry: its values in order, the quoted uninstall
// command, the patch's display name, and the key in the run's hive and view.
#include <gtest/gtest.h>

#include "base/handles.h"
#include "engine/add_remove_programs_entry.h"
#include "records/add_remove_programs.h"
#include "journal_test_support.h"
#include "session/session.h"

namespace {

// Collects the value names in their written order, so one comparison checks both which values
// exist and their sequence.
std::vector<std::wstring> Names(const std::vector<records::ArpValue>& values) {
    std::vector<std::wstring> names;
    for (const auto& v : values) names.push_back(v.name);
    return names;
}

// Returns a pointer into the given vector, or nullptr when no value has that name; tests that
// expect a value to be left out compare against nullptr.
const records::ArpValue* Find(const std::vector<records::ArpValue>& values, const std::wstring& name) {
    for (const auto& v : values)
        if (v.name == name) return &v;
    return nullptr;
}

// Facts shared by every test here. The user name has a blank at each end and the version suffix a
// leading blank, so the tests can check the trimming: " PC\admin " is stored as "PC\admin", and "
// 2.1" gives DisplayName "MyApp 2.1" but DisplayVersion "2.1".
records::ArpFacts Sample() {
    records::ArpFacts f;
    f.programName = L"MyApp";
    f.versionSuffix = L" 2.1";
    f.uninstallerPath = L"C:\\Program Files\\MyApp\\Uninstall-MyApp.exe";
    f.definitionPath = L"C:\\Program Files\\MyApp\\KVXun.dat";
    f.programFolder = L"C:\\Program Files\\MyApp";
    f.installMode = 100;
    f.installUser = L" PC\\admin ";
    f.loggedOnUser = L"PC\\admin";
    return f;
}

TEST(AddRemovePrograms, EveryValueInOrderWithAQuotedUninstallCommand) {
    records::ArpFacts f = Sample();
    // Filling every optional fact makes all sixteen values appear. supportUrl stays unset, so
    // HelpLink below takes the publisher's address instead.
    f.icon = L"%ProgramFiles%\\MyApp\\app.exe,0";
    f.publisher = L"Me";
    f.publisherUrl = L"www.example.com";
    // The size is rounded to the nearest whole kilobyte rather than cut: 1234.5678 becomes 1235,
    // not 1234.
    f.installedSizeKb = 1234.5678;
    f.installDate = L"20261213";
    const auto values = records::AddRemoveProgramsValues(f);
    EXPECT_EQ(Names(values),
              (std::vector<std::wstring>{L"DisplayName", L"DisplayVersion", L"UninstallString", L"QuietUninstallString",
                                         L"DisplayIcon", L"Publisher", L"URLInfoAbout", L"HelpLink", L"NoModify",
                                         L"NoRepair", L"EstimatedSize", L"InstallLocation", L"InstallDate",
                                         L"KVXSetupInstallMode", L"KVXSetupInstallUser", L"KVXSetupInstallLOUser"}));
    // The quiet command is the plain uninstall command, with both paths quoted, followed by "
    // /AUTO".
    EXPECT_EQ(Find(values, L"QuietUninstallString")->text,
              L"\"C:\\Program Files\\MyApp\\Uninstall-MyApp.exe\" \"C:\\Program Files\\MyApp\\KVXun.dat\" /AUTO");
    EXPECT_EQ(Find(values, L"InstallDate")->text, L"20261213");
    EXPECT_EQ(Find(values, L"DisplayName")->text, L"MyApp 2.1");
    EXPECT_EQ(Find(values, L"DisplayVersion")->text, L"2.1");
    EXPECT_EQ(Find(values, L"UninstallString")->text,
              L"\"C:\\Program Files\\MyApp\\Uninstall-MyApp.exe\" \"C:\\Program Files\\MyApp\\KVXun.dat\"");
    // The icon path holds %ProgramFiles%, and it is stored as REG_EXPAND_SZ, so the variable is
    // expanded when read. Plain text such as the publisher is REG_SZ.
    EXPECT_EQ(Find(values, L"DisplayIcon")->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(Find(values, L"Publisher")->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Find(values, L"HelpLink")->text, L"www.example.com");
    EXPECT_EQ(Find(values, L"EstimatedSize")->number, 1235u);
    // The install folder is written with a trailing backslash added.
    EXPECT_EQ(Find(values, L"InstallLocation")->text, L"C:\\Program Files\\MyApp\\");
    EXPECT_EQ(Find(values, L"KVXSetupInstallMode")->number, 100u);
    EXPECT_EQ(Find(values, L"KVXSetupInstallUser")->text, L"PC\\admin");
}

TEST(AddRemovePrograms, OptionalValuesAndThePatchName) {
    records::ArpFacts f = Sample();
    // Clearing the suffix leaves DisplayName as the bare program name. Sample sets no size or
    // install date, so EstimatedSize and InstallDate are left out rather than written.
    f.versionSuffix.clear();
    f.publisherUrl = L"example.com";  // a bare host name is no web address
    f.supportUrl = L"";
    auto values = records::AddRemoveProgramsValues(f);
    EXPECT_EQ(Find(values, L"DisplayName")->text, L"MyApp");
    EXPECT_EQ(Find(values, L"URLInfoAbout"), nullptr);
    EXPECT_EQ(Find(values, L"HelpLink"), nullptr);
    EXPECT_EQ(Find(values, L"EstimatedSize"), nullptr);
    EXPECT_EQ(Find(values, L"InstallDate"), nullptr);

    // A scheme in capitals still counts as a web address, and the text is kept exactly as given.
    f.supportUrl = L"HTTPS://help.example.com";
    EXPECT_EQ(Find(records::AddRemoveProgramsValues(f), L"HelpLink")->text, L"HTTPS://help.example.com");

    // A patch's name is built from the patched program's display name, then " - Update: ", then
    // its own name and suffix: "MyApp 2.1" + " - Update: " + "Fix" + " 1". A patch writes no
    // DisplayVersion.
    f.patch = true;
    f.programName = L"Fix";
    f.versionSuffix = L" 1";
    f.patchedDisplayName = L"MyApp 2.1";
    values = records::AddRemoveProgramsValues(f);
    EXPECT_EQ(Find(values, L"DisplayName")->text, L"MyApp 2.1 - Update: Fix 1");
    EXPECT_EQ(Find(values, L"DisplayVersion"), nullptr);
}

// The icon is chosen in this order. First, the definition's own icon as given. Else, the program
// to open, when it is an .exe in any letter case, with quotes and arguments stripped and ",0"
// added. Else, the uninstaller with ",0". The readme case shows a file that is not a program
// falling through to the uninstaller.
TEST(AddRemovePrograms, TheIconDefaultsToTheProgramToOpenThenTheUninstaller) {
    struct Case {
        const wchar_t* arpIcon;
        const wchar_t* openProgram;
        const wchar_t* icon;
    } cases[] = {
        {L"C:\\App\\app.ico", L"C:\\App\\app.exe", L"C:\\App\\app.ico"},
        {L"", L"C:\\App\\app.exe", L"C:\\App\\app.exe,0"},
        {L"", L"\"C:\\My App\\app.EXE\" /first", L"C:\\My App\\app.EXE,0"},
        {L"", L"C:\\App\\readme.txt", L"C:\\Program Files\\MyApp\\Uninstall-MyApp.exe,0"},
        {L"", L"", L"C:\\Program Files\\MyApp\\Uninstall-MyApp.exe,0"},
    };
    for (const Case& c : cases) {
        records::ArpFacts f = Sample();
        f.icon = c.arpIcon;
        f.openProgram = c.openProgram;
        EXPECT_EQ(records::DisplayIconOf(f), c.icon) << testing::PrintToString(std::wstring(c.openProgram));
    }
}

TEST(AddRemovePrograms, UndoLineNamesTheHiveWithoutViewMarker) {
    // The hive follows the per-user flag. The key path is in capitals while the display name keeps
    // its own case.
    EXPECT_EQ(records::AddRemoveProgramsUndoLine(false, L"MyApp 2.1"),
              L"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\MyApp 2.1");
    EXPECT_EQ(records::AddRemoveProgramsUndoLine(true, L"MyApp"),
              L"DELETEKEY:HKEY_CURRENT_USER\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\MyApp");
}

TEST(AddRemovePrograms, EntryLandsInTheRunsHiveAndViewWithItsUndoLine) {
    // "ArpUnitProbe 3.0" is the program name plus the suffix set below, the same key name the undo
    // line must carry.
    const std::wstring key = std::wstring(records::kUninstallKeyPath) + L"\\ArpUnitProbe 3.0";
    struct Case {
        int scope;
        bool view64;
        HKEY hive;
    } cases[] = {{1, false, HKEY_LOCAL_MACHINE}, {1, true, HKEY_LOCAL_MACHINE}, {2, false, HKEY_CURRENT_USER}};
    for (const Case& c : cases) {
        session::Session s;
        s.ProgramName = L"ArpUnitProbe";
        s.VersionSuffix = L" 3.0";
        s.UninstallerExeName = L"Uninstall-ArpUnitProbe.exe";
        s.UninstallerPath = L"C:\\P\\Uninstall-ArpUnitProbe.exe";
        s.UninstallDefinitionPath = L"C:\\P\\KVXun.dat";
        s.InstallFolder = L"C:\\P";
        s.InstallScope = c.scope;
        // Chooses the 32- or 64-bit registry view the entry is written in, so the reads below must
        // open the key with the same view flag.
        engine::SelectRegistryAccess(s, c.view64);
        engine::WriteAddRemoveProgramsEntry(s);
        const auto undo = journal_test::Listed(s.journal, journal::ChangeKind::RegistryUndo);
        // Writing one entry journals exactly one undo line.
        ASSERT_EQ(undo.size(), 1u);
        EXPECT_EQ(undo[0], records::AddRemoveProgramsUndoLine(c.scope == 2, L"ArpUnitProbe 3.0"));
        const REGSAM view = c.view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
        const REGSAM other = c.view64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
        base::RegKey opened;
        ASSERT_EQ(::RegOpenKeyExW(c.hive, key.c_str(), 0, KEY_READ | view, opened.put()), ERROR_SUCCESS);
        wchar_t data[512];
        DWORD size = sizeof data;
        ASSERT_EQ(::RegQueryValueExW(opened.get(), L"UninstallString", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
        EXPECT_STREQ(data, L"\"C:\\P\\Uninstall-ArpUnitProbe.exe\" \"C:\\P\\KVXun.dat\"");
        opened.reset();
        // The current user's software key is not split by view, so only the machine hive can show
        // the key missing from the other view.
        if (c.hive == HKEY_LOCAL_MACHINE) {
            EXPECT_NE(::RegOpenKeyExW(c.hive, key.c_str(), 0, KEY_READ | other, opened.put()), ERROR_SUCCESS)
                << "only in the run's view";
        }
        ::RegDeleteKeyExW(c.hive, key.c_str(), view, 0);
    }
    // The session has no uninstaller path.
    session::Session none;
    none.ProgramName = L"ArpUnitProbe";
    engine::WriteAddRemoveProgramsEntry(none);  // no uninstaller: no entry
    // Because no key was written, no undo line is journaled.
    EXPECT_TRUE(none.journal.Empty());
}

}  // namespace
