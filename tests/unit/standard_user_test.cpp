// Whether a standard user may install the package, and where.
#include <gtest/gtest.h>

#include <set>

#include "base/text.h"
#include "engine/standard_user.h"
#include "session/session.h"

namespace {

// CanCreateFiles records every folder it is asked about in writeTests and answers from writable,
// which holds upper-cased paths so the check ignores letter case. The two folder lookups answer
// only ids 0x1C, 0x17 and 0x02 and return empty strings for any other id.
class FakeProbe final : public engine::StandardUserProbe {
public:
    std::set<std::wstring> writable;  // upper-cased
    std::wstring localAppData = L"C:\\Users\\Ann\\AppData\\Local\\";
    std::vector<std::wstring> writeTests;

    bool CanCreateFiles(const std::wstring& folder) override {
        writeTests.push_back(folder);
        return writable.count(base::UpperCase(folder)) > 0;
    }
    std::wstring UserSpecialFolder(int csidl) override { return csidl == 0x1C ? localAppData : L""; }
    std::wstring SpecialFolder(int csidl) override {
        if (csidl == 0x17) return L"C:\\ProgramData\\Programs";
        if (csidl == 0x02) return L"C:\\Users\\Ann\\Programs";
        return L"";
    }
};

// Sessions cannot be copied (they own open files); each test fills its own.
struct StandardUserSession : session::Session {
    StandardUserSession() {
        ProgramFilesFolder = L"C:\\Program Files";
        FontsFolder = L"C:\\Windows\\Fonts";
    }
};

// Builds a file item whose only set field is its target path.
definition::FileItem Target(const std::wstring& target) {
    definition::FileItem item;
    item.TargetPath = target;
    return item;
}

definition::RegistryStatement Key(const std::wstring& key) {
    definition::RegistryStatement statement;
    statement.Key = key;
    return statement;
}

// One session serves all three calls, so each call must overwrite PerUserBaseFolder. With nothing
// writable, the local app-data folder is used with its trailing backslash dropped.
TEST(StandardUser, BaseFolderIsProgramFilesWhenWritableElseLocalAppData) {
    StandardUserSession s;
    FakeProbe probe;
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));
    EXPECT_EQ(s.PerUserBaseFolder, L"C:\\Users\\Ann\\AppData\\Local");

    probe.writable = {L"C:\\PROGRAM FILES"};
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));
    EXPECT_EQ(s.PerUserBaseFolder, L"C:\\Program Files");

    // With Program Files unwritable and an empty app-data folder, there is no base left and the
    // install is refused.
    probe.writable.clear();
    probe.localAppData.clear();
    EXPECT_FALSE(engine::CanInstallAsStandardUser(s, probe));
}

// When administrators' folders are needed, the install is refused before any folder is probed.
TEST(StandardUser, AdministratorsFoldersAndAnUnwritableInstalledVersionRefuse) {
    StandardUserSession s;
    FakeProbe probe;
    s.NeedsAdminFolders = true;
    EXPECT_FALSE(engine::CanInstallAsStandardUser(s, probe));
    EXPECT_TRUE(probe.writeTests.empty());

    // A found installed version is allowed only when its folder is itself writable.
    s.NeedsAdminFolders = false;
    s.FoundProduct = L"Acme 1.0";
    s.FoundFolder = L"C:\\Program Files\\Acme";
    EXPECT_FALSE(engine::CanInstallAsStandardUser(s, probe));
    probe.writable = {L"C:\\PROGRAM FILES\\ACME"};
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));
}

TEST(StandardUser, FileTargetsOutsideTheProgramFolderMustBeWritable) {
    StandardUserSession s;
    // The empty target and the <PROGRAMFOLDER> target need no writable folder. Only the
    // Roaming\Acme folder has to pass.
    s.items.InstallFiles = {Target(L""),  // the uninstaller's slot
                            Target(L"<PROGRAMFOLDER>\\app.exe"),
                            Target(L"C:\\Users\\Ann\\AppData\\Roaming\\Acme\\a.ini")};
    FakeProbe probe;
    probe.writable = {L"C:\\USERS\\ANN\\APPDATA\\ROAMING\\ACME"};
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));

    s.items.InstallFiles.push_back(Target(L"C:\\Windows\\system32\\x.dll"));
    EXPECT_FALSE(engine::CanInstallAsStandardUser(s, probe));
    // NaBypassChecks lets the install go ahead despite the unwritable system folder.
    s.NaBypassChecks = true;
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));

    s.NaBypassChecks = false;
    // A target in the fonts folder is refused until FontNonAdmin is set, even though the probe
    // never makes that folder writable.
    s.items.InstallFiles.back() = Target(L"C:\\Windows\\Fonts\\acme.ttf");
    EXPECT_FALSE(engine::CanInstallAsStandardUser(s, probe));
    s.FontNonAdmin = true;
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));
}

// Keys must start with HKEY_CURRENT_USER in any letter case. In each of the four statement lists,
// a machine key, a relative key and a classes-root key are each refused, and NaBypassChecks
// overrides every refusal.
TEST(StandardUser, RegistryStatementsOnlyUnderCurrentUser) {
    StandardUserSession s;
    FakeProbe probe;
    s.items.CreateKeyStatements = {Key(L"HKEY_CURRENT_USER\\Software\\Acme")};
    s.items.SetKeyValueStatements = {Key(L"hkey_current_user\\Software\\Acme")};
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));

    // Pointers to members let one loop put each bad key into each list of a fresh session, so a
    // refusal from one list never hides another.
    for (auto list : {&definition::InstallItems::DeleteValueStatements,
                      &definition::InstallItems::DeleteKeyStatements,
                      &definition::InstallItems::CreateKeyStatements,
                      &definition::InstallItems::SetKeyValueStatements}) {
        for (const wchar_t* key : {L"HKEY_LOCAL_MACHINE\\Software\\Acme", L"Software\\Acme",
                                   L"HKEY_CLASSES_ROOT\\.acme"}) {
            StandardUserSession other;
            (other.items.*list).push_back(Key(key));
            EXPECT_FALSE(engine::CanInstallAsStandardUser(other, probe)) << key;
            other.NaBypassChecks = true;
            EXPECT_TRUE(engine::CanInstallAsStandardUser(other, probe)) << key;
        }
    }
}

// The session's shortcuts are rewritten in place. The all-users desktop keyword becomes the
// per-user one in upper case, and an explicit path under the folder the probe gives for 0x17 moves
// under the one it gives for 0x02.
TEST(StandardUser, ShortcutsMoveToTheUsersOwnFolders) {
    StandardUserSession s;
    definition::ShortcutItem desktop, programs;
    desktop.Location = L"DesktopALL\\Acme";
    programs.Location = L"C:\\ProgramData\\Programs\\Acme";
    s.items.Links = {desktop, programs};
    FakeProbe probe;
    EXPECT_TRUE(engine::CanInstallAsStandardUser(s, probe));
    EXPECT_EQ(s.items.Links[0].Location, L"DESKTOPUSER\\Acme");
    EXPECT_EQ(s.items.Links[1].Location, L"C:\\Users\\Ann\\Programs\\Acme");
}

}  // namespace
