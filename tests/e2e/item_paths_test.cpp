// A file target or a shortcut folder that is not a full path means whatever
// folder a program was started from.  Setup.exe refuses such a definition
// before it changes anything, and the uninstaller never takes a user's file
// for one that a record names without its drive.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/snapshot.h"

namespace {

using e2e::Package;

const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Paths Probe 1.0";

TEST(ItemPaths, SetupRefusesADefinitionThatNeedsTheCurrentFolderBeforeAnythingChanges) {
    const std::wstring install = L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n";
    const struct {
        const wchar_t* name;
        std::wstring install, links;
        const wchar_t* says;
        const wchar_t* place;
    } cases[] = {
        {L"relative", L"\\files\\README.txt<TO>README.txt\r\n", L"", L"The install target README.txt is not a full path",
         L"Setup definition line 6, key <TO>."},
        {L"placeholder", install + L"\\files\\README.txt<TO><PROGRAMFOLDR>\\README.txt\r\n", L"",
         L"<PROGRAMFOLDR> in the install target", L"Setup definition line 7, key <TO>."},
        {L"code", install + L"\\files\\README.txt<TO><&H99>\\README.txt\r\n", L"", L"<&H99> in the install target",
         L"Setup definition line 7, key <TO>."},
        {L"location", install, L"<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPAL<NAME>Paths Probe\r\n",
         L"The shortcut location DESKTOPAL is neither a location word", L"Setup definition line 9, key <LOCATION>."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Package pkg(std::wstring(L"paths-") + c.name);
        pkg.writeFile(L"app.exe", "MZ");
        pkg.writeFile(L"files\\README.txt", "the package's readme");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Paths Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n" +
                            c.install + L"</INSTALL>\r\n" +
                            (c.links.empty() ? std::wstring() : L"<LINKS>\r\n" + c.links + L"</LINKS>\r\n"));
        // Setup.exe starts in the package folder: a relative target would
        // land there, the user's desktop would get a shortcut.
        const std::vector<std::wstring> folders = {pkg.folder(), e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY)};
        const std::vector<e2e::RegistryPlace> keys = {{HKEY_LOCAL_MACHINE, kUninstallKey, false},
                                                      {HKEY_LOCAL_MACHINE, kUninstallKey, true}};
        const e2e::Snapshot before = e2e::TakeSnapshot(folders, keys, {pkg.tempFolder()}, {folders[1]});

        const e2e::RunResult r = pkg.run(L"/SILENT");
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2u);
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_NE(report->front().find(c.says), std::wstring::npos) << testing::PrintToString(report->front());
        EXPECT_NE(report->front().find(c.place), std::wstring::npos) << testing::PrintToString(report->front());

        const e2e::Snapshot after = e2e::TakeSnapshot(folders, keys, {pkg.tempFolder()}, {folders[1]});
        const std::vector<std::wstring> changed = e2e::Differences(before, after);
        EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed);
    }
}

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << testing::PrintToString(path);
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
}

// An old or hand-made record that names files without their folder (a name,
// a subfolder's file, a pattern), and a removal started from the user's
// documents: the user's files stay, the installed file the record names in
// full goes.
TEST(ItemPaths, ARemovalStartedInAUsersFolderLeavesTheUsersFileOfARelativeRecordLine) {
    Package pkg(L"paths-removal");
    const std::wstring program = pkg.path(L"App");
    const std::wstring documents = pkg.path(L"Documents");
    for (const std::wstring& folder : {program, documents, documents + L"\\notes"})
        ::CreateDirectoryW(folder.c_str(), nullptr);
    WriteText(program + L"\\app.exe", "MZ");
    WriteText(documents + L"\\README.txt", "the user's own readme");
    WriteText(documents + L"\\notes\\todo.txt", "the user's own list");
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    const std::wstring text = L"<PROGRAMINFO>\r\nNAME:App\r\nINSTALLEDPATH:" + program +
                              L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\nREADME.txt\r\n" + program +
                              L"\\app.exe\r\nnotes\\todo.txt\r\n*.txt\r\n--SETUPCREATEDFOLDERSFLAG--\r\nnotes\r\n"
                              L"</UNINSTALLFILES>\r\n";
    e2e::WriteVouchedRecord(program + L"\\KVXun.dat", text, self, L"Relative Lines Probe");

    const e2e::RunResult r = pkg.runProgram(self, L"\"" + program + L"\\KVXun.dat\" /AUTO", documents);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(program + L"\\app.exe")) << "a line with its full path is removed";
    EXPECT_EQ(e2e::ReadFileBytes(documents + L"\\README.txt"), "the user's own readme");
    EXPECT_EQ(e2e::ReadFileBytes(documents + L"\\notes\\todo.txt"), "the user's own list");
}

}  // namespace
