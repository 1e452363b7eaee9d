// File installation as a silent run shows it: files and pattern items in
// place with their content, overwritten files backed up, a failing item
// rolling everything back, files in use replaced at the next restart, and
// the refusal to overwrite a program folder.
#include <gtest/gtest.h>


#include "fixture/package.h"

namespace {

using e2e::Package;

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

// A package installing into a folder named after the product, so that
// overwriting inside it is allowed unless a program is installed there.
struct FilesPackage {
    explicit FilesPackage(const std::wstring& name) : pkg(name) { target = pkg.path(L"Files Probe"); }
    void define(const std::wstring& installLines, const std::wstring& extra = L"") {
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Files Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n" +
                                installLines + L"</INSTALL>\r\n" + extra,
                            true);
    }
    e2e::RunResult run() { return pkg.run(L"/SILENT /D=\"" + target + L"\""); }
    std::wstring log() const {
        std::wstring kept = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
        return kept.empty() ? e2e::ReadUtf16File(pkg.tempFolder() + L"\\Install Log-FilesProbe.txt") : kept;
    }
    std::string content(const std::wstring& relative) const { return e2e::ReadFileBytes(target + L"\\" + relative); }
    Package pkg;
    std::wstring target;
};

TEST(FileInstall, SingleFilesAndPatternItemsLandWithTheirContent) {
    FilesPackage f(L"files-basic");
    f.pkg.writeFile(L"app.exe", "application bytes");
    f.pkg.writeFile(L"data\\one.txt", "one");
    f.pkg.writeFile(L"data\\two.ini", "two");
    f.pkg.writeFile(L"data\\skip.bin", "not matched");
    f.pkg.writeFile(L"tree\\top.dat", "top");
    f.pkg.writeFile(L"tree\\sub\\deep\\leaf.dat", "leaf");
    f.define(L"\\app.exe<TO><PROGRAMFOLDER>\\bin\\app.exe\r\n"
             L"\\data\\*.txt;*.ini<TO><PROGRAMFOLDER>\\data\r\n"
             L"\\tree\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\tree\r\n");
    auto r = f.run();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u) << f.log();
    EXPECT_EQ(f.content(L"bin\\app.exe"), "application bytes");
    EXPECT_EQ(f.content(L"data\\one.txt"), "one");
    EXPECT_EQ(f.content(L"data\\two.ini"), "two");
    EXPECT_FALSE(e2e::PathExists(f.target + L"\\data\\skip.bin"));
    EXPECT_EQ(f.content(L"tree\\top.dat"), "top");
    EXPECT_EQ(f.content(L"tree\\sub\\deep\\leaf.dat"), "leaf");
    EXPECT_TRUE(e2e::PathExists(f.target + L"\\Uninstall-FilesProbe.exe")) << "the uninstaller's entry";
    EXPECT_FALSE(e2e::PathExists(f.pkg.tempFolder() + L"\\S-Uninstall-FilesProbe.exe"));
    const std::wstring log = f.log();
    for (const wchar_t* line : {L" - Start looping through files to install",
                                L" - This is the uninstall file",
                                L" - Uninstall file processed successfully",
                                L" - Creating target folder: ",
                                L" - Multiple files detected to be copied (non-recursive)",
                                L" - Multiple files detected to be copied RECURSIVELY",
                                L" - Looking for subfolders for recursive copy",
                                L" - File copied successfully"})
        EXPECT_NE(log.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));
}

TEST(FileInstall, OverwrittenFileIsBackedUpAndIndexed) {
    FilesPackage f(L"files-overwrite");
    ::CreateDirectoryW(f.target.c_str(), nullptr);
    WriteBytes(f.target + L"\\config.ini", "user settings");
    f.pkg.writeFile(L"config.ini", "new settings");
    f.define(L"\\config.ini<TO><PROGRAMFOLDER>\\config.ini\r\n");
    auto r = f.run();
    EXPECT_EQ(r.exitCode, 0u) << f.log();
    EXPECT_EQ(f.content(L"config.ini"), "new settings");
    EXPECT_EQ(f.content(L"OverwriteFileBackups\\1\\config.ini"), "user settings");
    const std::wstring index = e2e::ReadUtf16File(f.target + L"\\OverwriteFileBackups\\1\\ovindex.dat");
    EXPECT_EQ(index, L"config.ini<TO>" + f.target + L"\\config.ini\r\n");
    const DWORD folder = ::GetFileAttributesW((f.target + L"\\OverwriteFileBackups").c_str());
    EXPECT_TRUE(folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_HIDDEN));
}

TEST(FileInstall, FailingThirdFileRollsBackToTheExactPreviousState) {
    FilesPackage f(L"files-rollback");
    ::CreateDirectoryW(f.target.c_str(), nullptr);
    const std::string original = std::string("original\0bytes\r\n", 16);
    WriteBytes(f.target + L"\\keep.txt", original);
    ::SetFileAttributesW((f.target + L"\\keep.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    f.pkg.writeFile(L"keep.txt", "replacement");
    f.pkg.writeFile(L"new.txt", "new");
    // The third line's source is in the package, but another program holds
    // it: the copy fails after two items have changed the computer.
    const e2e::HeldFile held(f.pkg, L"held.txt", "held");
    ASSERT_TRUE(held.held());
    f.define(L"ERRORGENERATE:1\r\n\\keep.txt<TO><PROGRAMFOLDER>\\keep.txt\r\n"
             L"\\new.txt<TO><PROGRAMFOLDER>\\made\\deeper\\new.txt\r\n"
             L"\\held.txt<TO><PROGRAMFOLDER>\\held.txt\r\n");
    auto r = f.run();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(f.content(L"keep.txt"), original);
    EXPECT_EQ(::GetFileAttributesW((f.target + L"\\keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(e2e::PathExists(f.target + L"\\made")) << "folders the run made are gone";
    EXPECT_FALSE(e2e::PathExists(f.target + L"\\OverwriteFileBackups"));
    EXPECT_FALSE(e2e::PathExists(f.target + L"\\Uninstall-FilesProbe.exe"));
    auto report = f.pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)[0], L"An error occurred while trying to install.");
    ::SetFileAttributesW((f.target + L"\\keep.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileInstall, MissingSourceWithErrorModeZeroIsSkipped) {
    FilesPackage f(L"files-ignore");
    f.pkg.writeFile(L"a.txt", "a");
    f.define(L"ERRORGENERATE:0\r\n\\missing.txt<TO><PROGRAMFOLDER>\\missing.txt\r\n\\a.txt<TO><PROGRAMFOLDER>\\a.txt\r\n");
    auto r = f.run();
    // Installed, but not complete: the exit code says so.
    EXPECT_EQ(r.exitCode, 39u) << f.log();
    EXPECT_EQ(f.content(L"a.txt"), "a");
}

TEST(FileInstall, PatternIntoAFolderWithAnInstalledProgramGoesBackWithCode35) {
    FilesPackage f(L"files-35");
    ::CreateDirectoryW(f.target.c_str(), nullptr);
    WriteBytes(f.target + L"\\KVXun.dat", "installed");
    WriteBytes(f.target + L"\\a.txt", "old a");
    f.pkg.writeFile(L"data\\a.txt", "new a");
    f.pkg.writeFile(L"data\\b.txt", "new b");
    f.define(L"\\data\\*.txt<TO><PROGRAMFOLDER>\r\n");
    auto r = f.run();
    EXPECT_EQ(r.exitCode, 35u);
    EXPECT_EQ(f.content(L"a.txt"), "old a");
    EXPECT_FALSE(e2e::PathExists(f.target + L"\\b.txt"));
    EXPECT_FALSE(e2e::PathExists(f.target + L"\\Uninstall-FilesProbe.exe"));
    auto report = f.pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)[0], L"One or more of the files that need to be installed already exist in the target folder.");
}

TEST(FileInstall, SingleFileInAFolderWithoutTheProgramNameGoesBackBeforeChangingAnything) {
    Package pkg(L"files-35single");
    const std::wstring target = pkg.path(L"elsewhere");
    ::CreateDirectoryW(target.c_str(), nullptr);
    WriteBytes(target + L"\\app.exe", "old");
    pkg.writeFile(L"app.exe", "new");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Files Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                        L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    auto r = pkg.run(L"/SILENT /D=\"" + target + L"\"");
    EXPECT_EQ(r.exitCode, 35u);
    EXPECT_EQ(e2e::ReadFileBytes(target + L"\\app.exe"), "old");
}

TEST(FileInstall, FileInUseIsReplacedAtTheNextRestart) {
    FilesPackage f(L"files-inuse");
    ::CreateDirectoryW(f.target.c_str(), nullptr);
    const std::wstring locked = f.target + L"\\locked.txt";
    WriteBytes(locked, "old content");
    f.pkg.writeFile(L"locked.txt", "new content");
    f.define(L"\\locked.txt<TO><PROGRAMFOLDER>\\locked.txt\r\n");
    // Held open without delete sharing, as a running program holds its files.
    HANDLE held = ::CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto r = f.run();
    ::CloseHandle(held);
    EXPECT_EQ(r.exitCode, 0u) << f.log();
    EXPECT_EQ(e2e::ReadFileBytes(locked), "old content");
    const std::wstring log = f.log();
    EXPECT_NE(log.find(L" - File is IN USE!  Will set to overwrite on reboot."), std::wstring::npos) << log;
    EXPECT_NE(log.find(L" - Reboot move op: "), std::wstring::npos);
    const std::wstring pending = e2e::PendingFileRenames();
    EXPECT_NE(pending.find(locked), std::wstring::npos) << testing::PrintToString(pending);
    EXPECT_NE(log.find(L"\\KVX Setup Installer Platform\\InUseProcessing\\"), std::wstring::npos);
    EXPECT_NE(log.find(L"\\kvxprocren1.dat"), std::wstring::npos);

    // wineboot -r is the restart that carries out the delayed moves.
    auto restart = f.pkg.runProgram(L"C:\\windows\\system32\\wineboot.exe", L"-r", f.pkg.folder(),
                                    std::chrono::seconds(120));
    EXPECT_FALSE(restart.timedOut);
    EXPECT_EQ(e2e::ReadFileBytes(locked), "new content");
}

}  // namespace
