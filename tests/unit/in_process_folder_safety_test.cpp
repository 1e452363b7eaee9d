// Where an installation may write: a target spelled with ".." is judged by
// the place it names, and a program folder that is a folder of Windows or
// of the user, too long to start the uninstaller from, or a file, is refused
// before anything is made.  Each case is a whole silent run of Setup in
// this process.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "fileio_test_support.h"
#include "in_process_run.h"

namespace {

const wchar_t kDefinition[] =
    L"<PROGRAMINFO>\r\nNAME:Folder Safety\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n";

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, path)) ? std::wstring(path) : std::wstring();
}

std::wstring WindowsFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT n = ::GetWindowsDirectoryW(path, MAX_PATH);
    return std::wstring(path, n);
}

std::string Content(const std::wstring& path) {
    const fileio::Bytes bytes = fileio_test::ReadRaw(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(InstallFolderSafety, DotDotInATargetDoesNotMakeItPartOfTheProgramFolder) {
    in_process::Package pkg(L"dotdot");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.WriteFile(L"settings.ini", "the package's");
    ::CreateDirectoryW(pkg.Path(L"victim").c_str(), nullptr);
    pkg.WriteFile(L"victim\\win.ini", "the user's");
    pkg.PlaceUninstaller();
    pkg.WriteDefinition(std::wstring(kDefinition) +
                        L"\\settings.ini<TO><PROGRAMFOLDER>\\sub\\..\\..\\victim\\.\\win.ini\r\n</INSTALL>\r\n");
    EXPECT_EQ(pkg.Run(L"/SILENT /D=\"" + pkg.Path(L"program") + L"\""), 0);
    EXPECT_EQ(Content(pkg.Path(L"victim\\win.ini")), "the user's");
}

TEST(InstallFolderSafety, UnusableProgramFoldersAreRefusedBeforeAnythingIsMade) {
    in_process::Package pkg(L"folder-refused");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.PlaceUninstaller();
    pkg.WriteDefinition(std::wstring(kDefinition) + L"</INSTALL>\r\n");
    pkg.WriteFile(L"a file", "not a folder");
    const std::wstring documents = ShellFolder(CSIDL_PERSONAL);
    std::wstring longFolder = pkg.Path(L"long");
    while (longFolder.size() < 1000) longFolder += L"\\abcdefghijklmnopqrstuvwxyz";
    const struct {
        std::wstring folder;
        const wchar_t* reported;
    } cases[] = {
        {documents, L"a folder of Windows or of the user"},
        {documents + L"\\sub\\..", L"a folder of Windows or of the user"},
        {L"C:\\", L"a folder of Windows or of the user"},
        {WindowsFolder(), L"a folder of Windows or of the user"},
        {longFolder, L"path is too long"},
        {pkg.Path(L"a file"), L"A file is in the way"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pkg.Run(L"/SILENT /D=\"" + c.folder + L"\""), 28) << testing::PrintToString(c.folder);
        const auto report = pkg.SilentReport();
        ASSERT_FALSE(report.empty()) << testing::PrintToString(c.folder);
        EXPECT_NE(report.front().find(c.reported), std::wstring::npos) << testing::PrintToString(report.front());
        EXPECT_FALSE(fileio_test::Exists(c.folder + L"\\app.exe")) << testing::PrintToString(c.folder);
    }
    EXPECT_FALSE(fileio_test::Exists(pkg.Path(L"long")));
    EXPECT_EQ(Content(pkg.Path(L"a file")), "not a folder");
}

TEST(InstallFolderSafety, TheQuoteFormsScriptsWriteNameTheFolder) {
    in_process::Package pkg(L"quoted-folder");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.PlaceUninstaller();
    int product = 0;
    for (const std::wstring& arguments : {L"/SILENT \"/D=" + pkg.Path(L"x y") + L"\"",
                                          L"/SILENT /D=" + pkg.Path(L"u v") + L"\""}) {
        // A product of its own each time, named after this process: the
        // same one again would end as already installed.
        std::wstring definition = std::wstring(kDefinition) + L"</INSTALL>\r\n";
        definition.replace(definition.find(L"NAME:Folder Safety"), 18,
                           L"NAME:Folder Safety " + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(++product));
        pkg.WriteDefinition(definition);
        EXPECT_EQ(pkg.Run(arguments), 0) << testing::PrintToString(arguments);
    }
    EXPECT_TRUE(fileio_test::Exists(pkg.Path(L"x y\\app.exe")));
    EXPECT_TRUE(fileio_test::Exists(pkg.Path(L"u v\\app.exe")));
}

// Without a temporary folder the run cannot keep its journal: it ends before
// it makes the program folder.
TEST(InstallFolderSafety, AMissingTemporaryFolderLeavesNothing) {
    in_process::Package pkg(L"no-temp");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.PlaceUninstaller();
    pkg.WriteDefinition(std::wstring(kDefinition) + L"</INSTALL>\r\n");
    fileio_test::RemoveTree(pkg.TempFolder());
    EXPECT_NE(pkg.Run(L"/SILENT /D=\"" + pkg.Path(L"made\\program") + L"\""), 0);
    EXPECT_FALSE(fileio_test::Exists(pkg.Path(L"made"))) << "neither the folder nor the parent made for it stays";
}

}  // namespace
