// Where an installation may write: a target spelled with ".." is judged by
// the place it names, and a program folder that is a folder of Windows or
// of the user, too long to start the uninstaller from, or a file, is refused
// before anything is made.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "fixture/package.h"

namespace {

using e2e::Package;

const wchar_t kDefinition[] =
    L"<PROGRAMINFO>\r\nNAME:Folder Safety\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n";

TEST(InstallFolderSafety, DotDotInATargetDoesNotMakeItPartOfTheProgramFolder) {
    Package pkg(L"dotdot");
    pkg.writeFile(L"settings.ini", "the package's");
    pkg.writeFile(L"victim\\win.ini", "the user's");
    pkg.writeDefinition(std::wstring(kDefinition) +
                        L"\\settings.ini<TO><PROGRAMFOLDER>\\sub\\..\\..\\victim\\.\\win.ini\r\n</INSTALL>\r\n");
    const e2e::RunResult r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"victim\\win.ini")), "the user's");
}

TEST(InstallFolderSafety, UnusableProgramFoldersAreRefusedBeforeAnythingIsMade) {
    Package pkg(L"folder-refused");
    pkg.writeDefinition(std::wstring(kDefinition) + L"</INSTALL>\r\n");
    pkg.writeFile(L"a file", "not a folder");
    const std::wstring documents = e2e::ShellFolder(CSIDL_PERSONAL);
    std::wstring longFolder = pkg.path(L"long");
    while (longFolder.size() < 1000) longFolder += L"\\abcdefghijklmnopqrstuvwxyz";
    const struct {
        std::wstring folder;
        const wchar_t* reported;
    } cases[] = {
        {documents, L"a folder of Windows or of the user"},
        {documents + L"\\sub\\..", L"a folder of Windows or of the user"},
        {L"C:\\", L"a folder of Windows or of the user"},
        {e2e::EnvironmentValue(L"SystemRoot"), L"a folder of Windows or of the user"},
        {longFolder, L"path is too long"},
        {pkg.path(L"a file"), L"A file is in the way"},
    };
    for (const auto& c : cases) {
        const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + c.folder + L"\"");
        EXPECT_EQ(r.exitCode, 28u) << testing::PrintToString(c.folder);
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_NE(report->front().find(c.reported), std::wstring::npos) << testing::PrintToString(report->front());
        EXPECT_FALSE(e2e::PathExists(c.folder + L"\\app.exe")) << testing::PrintToString(c.folder);
    }
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"long")));
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"a file")), "not a folder");
}

TEST(InstallFolderSafety, TheQuoteFormsScriptsWriteNameTheFolder) {
    Package pkg(L"quoted-folder");
    int product = 0;
    for (const std::wstring& arguments : {L"/SILENT \"/D=" + pkg.path(L"x y") + L"\"",
                                          L"/SILENT /D=" + pkg.path(L"u v") + L"\""}) {
        // A product of its own each time: the same one again would end as
        // already installed.
        std::wstring definition = std::wstring(kDefinition) + L"</INSTALL>\r\n";
        definition.replace(definition.find(L"NAME:Folder Safety"), 18,
                           L"NAME:Folder Safety " + std::to_wstring(++product));
        pkg.writeDefinition(definition);
        const e2e::RunResult r = pkg.run(arguments);
        EXPECT_EQ(r.exitCode, 0u) << testing::PrintToString(arguments);
    }
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"x y\\app.exe")));
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"u v\\app.exe")));
}

// Without a temporary folder the run cannot keep its journal: it ends before
// it makes the program folder.
TEST(InstallFolderSafety, AMissingTemporaryFolderLeavesNothing) {
    Package pkg(L"no-temp");
    pkg.writeDefinition(std::wstring(kDefinition) + L"</INSTALL>\r\n");
    e2e::RemoveTree(pkg.tempFolder());
    const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + pkg.path(L"made\\program") + L"\"");
    EXPECT_NE(r.exitCode, 0u);
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"made"))) << "neither the folder nor the parent made for it stays";
}

}  // namespace
