// A whole life cycle: a silent installation of a package with files in
// nested folders, registry values and shortcuts, then its Add/Remove
// Programs entry's "UninstallString" run with "/AUTO".  Afterwards the
// machine is as it was, but for what the package asked to keep: files,
// folders, shortcuts and values it added are gone, what it overwrote or
// changed has its earlier content again.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/handles.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

// The process id makes names, keys and shortcuts unique to this test process, so test runs in
// other processes do not touch each other's entries.
std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

// The names in a folder, sorted; hidden and read-only ones too.
std::vector<std::wstring> FolderContents(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // A folder that cannot be listed, such as one the uninstaller removed, yields an empty vector
    // rather than an error.
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    // Sorting makes the result comparable with an expected vector whatever order FindNextFileW
    // returns names in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RoundTrip, UninstallStringWithAutoTakesBackFilesFoldersValuesShortcutsAndTheEntry) {
    const std::wstring program = L"Round Trip " + Pid();
    const std::wstring entry = program + L" 2.0";
    // The key lives under HKEY_CURRENT_USER and carries the process id, so the "Existing" value
    // below is this test's own.
    const std::wstring valueKey = L"Software\\KvxRoundTrip" + Pid();
    Package pkg(L"roundtrip");
    const std::wstring vendor = pkg.path(L"Vendor");
    const std::wstring target = vendor + L"\\Round Trip";
    pkg.writeFile(L"settings.ini", "defaults");
    pkg.writeFile(L"tree\\top.dat", "top");
    pkg.writeFile(L"tree\\sub\\side.txt", "side");
    pkg.writeFile(L"tree\\sub\\deep\\leaf.dat", "leaf");
    pkg.writeFile(L"common.cfg", "the package's");
    // The user's own file at the path that the package's OVERWRITE:1 line replaces; uninstalling
    // must bring this content back.
    pkg.writeFile(L"Shared\\common.cfg", "the user's own");
    const std::wstring shared = pkg.path(L"Shared\\common.cfg");
    // "Existing" holds "before" ahead of the installation, so the definition's change to "after"
    // can be seen undone, while "Added" did not exist and must be deleted.
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, valueKey, L"Existing", L"before"));
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + valueKey;
    // The KEEP line spares settings.ini, although the pattern line after it,
    // "<PROGRAMFOLDER>\\*.ini", matches it too.
    pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:2.0\r\n</PROGRAMINFO>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
        L"\\settings.ini<TO><PROGRAMFOLDER>\\settings.ini\r\n"
        L"\\tree\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\tree\r\n"
        L"OVERWRITE:1\r\n\\common.cfg<TO>" + shared + L"\r\n</INSTALL>\r\n"
        L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>" + program + L"\r\n"
        L"<PROGRAMFOLDER>\\app.exe<LOCATION>PROGRAMSUSER<NAME>App\r\n"
        L"<UNINSTALLPROGRAM><LOCATION>PROGRAMSUSER<NAME>Uninstall<ICON><UNINSTALLPROGRAM>\r\n</LINKS>\r\n"
        L"<REGISTRY>\r\nSETKEYVALUE:" + cu + L"<VALUE>Existing<TO>after\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Added<TO>added\r\n</REGISTRY>\r\n"
        L"<UNINSTALLFILES>\r\nKEEP:<PROGRAMFOLDER>\\settings.ini\r\n<PROGRAMFOLDER>\\*.ini\r\n</UNINSTALLFILES>\r\n",
        true);
    // The PROGRAMSUSER links go into a program group named after the program, which is why group,
    // not the Programs folder itself, holds App.lnk and Uninstall.lnk.
    const std::wstring desktopLink = e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + program + L".lnk";
    const std::wstring group = e2e::ShellFolder(CSIDL_PROGRAMS) + L"\\" + program;

    auto r = pkg.run(L"/SILENT /D=\"" + target + L"\"");
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);
    // leaf.dat, three levels down, shows that <RECURSIVE> copied the whole nested tree.
    for (const std::wstring& made : {target + L"\\app.exe", target + L"\\tree\\sub\\deep\\leaf.dat",
                                     target + L"\\KVXun.dat", desktopLink, group + L"\\App.lnk",
                                     group + L"\\Uninstall.lnk"})
        EXPECT_TRUE(e2e::PathExists(made)) << testing::PrintToString(made);
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, valueKey, L"Existing", false), L"after");
    EXPECT_EQ(e2e::ReadFileBytes(shared), "the package's");
    // The entry's name is the definition's NAME and VERSION joined by a space, for example "Round
    // Trip 1234 2.0".
    EXPECT_NE(e2e::InstalledProgramsList(pkg).find(L"|||" + entry), std::wstring::npos)
        << "Windows lists the installed program";
    // What the program writes while it is used, named by a pattern line
    // that would take the kept file too.
    for (const wchar_t* made : {L"\\window.ini", L"\\recent.ini"})
        ::CopyFileW(pkg.path(L"settings.ini").c_str(), (target + made).c_str(), FALSE);

    bool found = false;
    // found tells whether the entry's "UninstallString" was there to run; without it, r says
    // nothing about the uninstaller.
    r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO", &found);
    ASSERT_TRUE(found);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty()) << "/AUTO asks and tells nothing";
    // The folder and registry checks below must not start while the uninstaller is still working,
    // or they would see its leftovers.
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());

    // app.exe, the tree, the records file and both .ini files made after installation are gone;
    // only the kept settings.ini stays, so the folder cannot be removed.
    EXPECT_EQ(FolderContents(target), std::vector<std::wstring>{L"settings.ini"})
        << "only the file the package keeps is left, so its folder stays";
    EXPECT_EQ(e2e::ReadFileBytes(target + L"\\settings.ini"), "defaults");
    EXPECT_EQ(e2e::ReadFileBytes(shared), "the user's own") << "an overwritten file comes back from its backup";
    EXPECT_FALSE(e2e::PathExists(desktopLink));
    EXPECT_FALSE(e2e::PathExists(group)) << "the program group the installation made";
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, valueKey, L"Existing", false), L"before");
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, valueKey, L"Added", false).has_value());
    // The entry is looked for in the 32-bit and the 64-bit registry views, so it must be gone from
    // both.
    for (bool view64 : {false, true})
        EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE,
                                        L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\" + entry,
                                        L"DisplayName", view64)
                         .has_value());
    EXPECT_EQ(e2e::InstalledProgramsList(pkg).find(L"|||" + entry), std::wstring::npos);

    ::RegDeleteKeyW(HKEY_CURRENT_USER, valueKey.c_str());
    ::DeleteFileW(desktopLink.c_str());
    // The clean-up is reached only when no ASSERT above ended the test; it removes what a failed
    // EXPECT left behind.
    e2e::RemoveTree(group);
}

// Every shortcut the installation made goes, and so do the program groups
// it had to make for them.  A shortcut of the user's own that made the new
// one take the name "Readme (2)" stays; an earlier shortcut with the
// program's name was replaced by this installation's, which then goes too:
// nothing is left that points at the removed program.
TEST(RoundTrip, ShortcutsAndTheirProgramGroupsGoForeignShortcutsStay) {
    // The name also becomes the program group's folder name and the file name of a Start menu
    // shortcut that already exists.
    const std::wstring program = L"KvxTripLinks" + Pid();
    const std::wstring tag = Pid();
    Package pkg(L"links-roundtrip");
    const std::wstring target = pkg.path(L"Links Trip");
    const std::wstring startMenu = e2e::ShellFolder(CSIDL_STARTMENU);
    // A file of the user's that already has the name the package's "Readme" link wants, so the
    // installation names its own link "Readme (2)" and must leave this one alone.
    const std::wstring readme = startMenu + L"\\Readme" + tag + L".lnk";
    // A file already carrying the program's own name; the installation replaces it, and the
    // uninstall then removes it.
    const std::wstring earlier = startMenu + L"\\" + program + L".lnk";
    // The content is only bytes to compare later, not a working shortcut.
    pkg.writeFile(L"foreign.lnk", "the user's own");
    ::CopyFileW(pkg.path(L"foreign.lnk").c_str(), readme.c_str(), FALSE);
    ::CopyFileW(pkg.path(L"foreign.lnk").c_str(), earlier.c_str(), FALSE);
    const std::wstring app = L"<PROGRAMFOLDER>\\app.exe<LOCATION>";
    // The links cover every location kind once, including a web address, which becomes a .url
    // file, and a two-level group under the all-users Programs folder.
    pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n<LINKS>\r\n" +
            app + L"DESKTOPUSER<NAME>Desk" + tag + L"\r\n" + app + L"DESKTOPALL<NAME>DeskAll" + tag + L"\r\n" +
            app + L"STARTMENUUSER<NAME>Readme" + tag + L"\r\n" + app + L"STARTMENUUSER<NAME>" + program + L"\r\n" +
            app + L"STARTMENUALL<NAME>Menu" + tag + L"\r\n" + app + L"PROGRAMSUSER<NAME>One\r\n" +
            L"<UNINSTALLPROGRAM><LOCATION>PROGRAMSUSER<NAME>Uninstall<ICON><UNINSTALLPROGRAM>\r\n"
            L"http://example.org/kvx<LOCATION>PROGRAMSUSER<NAME>Web\r\n" +
            app + L"PROGRAMSALL\\Group" + tag + L"\\Tools<NAME>Tool\r\n" + app + L"STARTUPUSER<NAME>Start" + tag +
            L"\r\n" + app + L"STARTUPALL<NAME>StartAll" + tag + L"\r\n</LINKS>\r\n",
        true);
    const std::wstring group = e2e::ShellFolder(CSIDL_PROGRAMS) + L"\\" + program;
    // Only the top folder is kept here; the "Tools" folder inside it is the second level the
    // installation created.
    const std::wstring commonGroup = e2e::ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Group" + tag;
    // earlier is listed with the new links because after the installation it is the package's
    // shortcut, not the user's.
    const std::wstring made[] = {
        e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Desk" + tag + L".lnk",
        e2e::ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\DeskAll" + tag + L".lnk",
        startMenu + L"\\Readme" + tag + L" (2).lnk",
        earlier,
        e2e::ShellFolder(CSIDL_COMMON_STARTMENU) + L"\\Menu" + tag + L".lnk",
        group + L"\\One.lnk",
        group + L"\\Uninstall.lnk",
        group + L"\\Web.url",
        commonGroup + L"\\Tools\\Tool.lnk",
        e2e::ShellFolder(CSIDL_STARTUP) + L"\\Start" + tag + L".lnk",
        e2e::ShellFolder(CSIDL_COMMON_STARTUP) + L"\\StartAll" + tag + L".lnk",
    };

    auto r = pkg.run(L"/SILENT /D=\"" + target + L"\"");
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);
    for (const std::wstring& link : made) EXPECT_TRUE(e2e::PathExists(link)) << testing::PrintToString(link);
    // Any content other than the user's bytes shows the file was overwritten.
    EXPECT_NE(e2e::ReadFileBytes(earlier), "the user's own") << "the program's earlier shortcut was replaced";

    // The entry name is "KvxTripLinks<pid> 1.0", from NAME and VERSION.
    r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, program + L" 1.0", L"/AUTO");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    for (const std::wstring& link : made) EXPECT_FALSE(e2e::PathExists(link)) << testing::PrintToString(link);
    EXPECT_FALSE(e2e::PathExists(group));
    // Removing the group means removing both the "Tools" folder and the "Group<pid>" folder above
    // it.
    EXPECT_FALSE(e2e::PathExists(commonGroup)) << "both levels of the group the installation made";
    // The user's own shortcut keeps its bytes, so the uninstaller did not confuse it with "Readme
    // (2)".
    EXPECT_EQ(e2e::ReadFileBytes(readme), "the user's own");

    // The clean-up deletes whatever a failed check left, plus the user's shortcut the test
    // created.
    for (const std::wstring& link : made) ::DeleteFileW(link.c_str());
    ::DeleteFileW(readme.c_str());
    e2e::RemoveTree(group);
    e2e::RemoveTree(commonGroup);
}

}  // namespace
