// A patch's removal shortcut: it joins the patched product's program group
// (found by its display name or by the "NAME:" of its uninstall definition
// file) below "Installed Updates"; without such a group there is none.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <fstream>

#include "engine/patch_shortcut.h"
#include "engine/shortcuts.h"
#include "journal_test_support.h"
#include "session/session.h"

namespace {

// The buffer starts zeroed, so if SHGetFolderPathW fails the result is an empty string.
std::wstring Folder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer);
    return buffer;
}

// A session set up as a patch install. The uninstaller path points at notepad.exe in the system
// directory, so the shortcut target exists.
struct PatchSession {
    PatchSession() {
        wchar_t system[MAX_PATH];
        ::GetSystemDirectoryW(system, MAX_PATH);
        s.InstallType = definition::InstallKind::Patch;
        s.ProgramName = L"Fix";
        // The leading space matters: ProgramName followed by VersionSuffix gives "Fix 1.1" in the
        // shortcut name checked below.
        s.VersionSuffix = L" 1.1";
        s.UninstallerExeName = L"notepad.exe";
        s.UninstallerPath = std::wstring(system) + L"\\notepad.exe";
        s.UninstallDefinitionPath = L"C:\\Program Files\\App\\KVXun1.dat";
    }
    session::Session s;
};

TEST(PatchShortcut, JoinsThePatchedGroupFoundByDisplayNameBelowInstalledUpdates) {
    // COM is started before CreateShortcuts writes the .lnk file and stopped after cleanup.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    PatchSession p;
    // The process id keeps the group name unique, so other runs or leftover folders do not
    // interfere.
    p.s.old.displayName = L"KvxPatched" + std::to_wstring(::GetCurrentProcessId()) + L" 2.1";
    // The group is made in the current user's Programs folder, which is why the link's location
    // must be ProgramsUser.
    const std::wstring group = Folder(CSIDL_PROGRAMS) + L"\\" + p.s.old.displayName;
    ::CreateDirectoryW(group.c_str(), nullptr);

    engine::AddPatchUninstallShortcut(p.s);
    ASSERT_EQ(p.s.items.Links.size(), 1u);
    EXPECT_EQ(p.s.items.Links[0].Location, L"ProgramsUser");
    EXPECT_EQ(p.s.items.Links[0].Name, L"Uninstall Update - Fix 1.1");
    engine::CreateShortcuts(p.s);
    const std::wstring link = group + L"\\Installed Updates\\Uninstall Update - Fix 1.1.lnk";
    EXPECT_EQ(::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    // Only what the patch made is journalled: the link and the "Installed Updates" folder. The
    // group folder existed before the run.
    EXPECT_EQ(journal_test::Listed(p.s.journal, journal::ChangeKind::ExtraFile), std::vector<std::wstring>{link});
    EXPECT_EQ(journal_test::Listed(p.s.journal, journal::ChangeKind::FolderCreated),
              std::vector<std::wstring>{group + L"\\Installed Updates"})
        << "the product's group is not the patch's to remove";

    ::DeleteFileW(link.c_str());
    ::RemoveDirectoryW((group + L"\\Installed Updates").c_str());
    ::RemoveDirectoryW(group.c_str());
    ::CoUninitialize();
}

// No COM start is needed here, because only AddPatchUninstallShortcut runs; no .lnk is written.
TEST(PatchShortcut, GroupByTheDefinitionFilesNameInTheCommonFolderOrNone) {
    PatchSession p;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring name = L"KvxPatchedName" + std::to_wstring(::GetCurrentProcessId());
    // No folder carries this display name, so a group can only be found through the NAME: line of
    // the definition file.
    p.s.old.displayName = name + L" (no such group)";
    p.s.old.uninstallDefinitionPath = std::wstring(temp) + name + L".dat";
    {
        std::ofstream out(p.s.old.uninstallDefinitionPath.c_str(), std::ios::binary);
        // The wide name is narrowed character by character, which is exact here because it holds
        // only ASCII.
        out << "<PROGRAMINFO>\r\nNAME:" << std::string(name.begin(), name.end()) << "\r\n</PROGRAMINFO>\r\n";
    }
    // The display name is tried first, then the definition file's NAME.
    EXPECT_EQ(engine::PatchedGroupNames(p.s), (std::vector<std::wstring>{p.s.old.displayName, name}));

    engine::AddPatchUninstallShortcut(p.s);
    // At this point neither candidate has a group under the user's or the common Programs folder.
    EXPECT_TRUE(p.s.items.Links.empty()) << "no group of the product anywhere";

    const std::wstring group = Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + name;
    ::CreateDirectoryW(group.c_str(), nullptr);
    // This second call adds the only link. The first call added none, so the size here is exactly
    // one.
    engine::AddPatchUninstallShortcut(p.s);
    ASSERT_EQ(p.s.items.Links.size(), 1u);
    // A group in the common Programs folder gives the all-users location.
    EXPECT_EQ(p.s.items.Links[0].Location, L"ProgramsALL");
    ::RemoveDirectoryW(group.c_str());
    ::DeleteFileW(p.s.old.uninstallDefinitionPath.c_str());
}

}  // namespace
