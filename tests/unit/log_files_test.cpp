// The installation log on disk: where it is created, its encoding, when its
// lines reach the file, and how it is kept, deleted or closed.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <cwctype>

#include "base/errors.h"
#include "fileio_test_support.h"
#include "session/exit.h"
#include "engine/log.h"
#include "session/session.h"

namespace {

using fileio_test::B;
using fileio_test::Bytes;
using fileio_test::Exists;
using fileio_test::ReadRaw;
using fileio_test::WriteRaw;

// Lines of a log written in an 8-bit code page or UTF-16 LE (mark skipped).
std::vector<std::wstring> LogLines(const std::wstring& path) { return fileio_test::CrLfLines(ReadRaw(path)); }

// Each test gets a fresh root holding setup, temp, local and install folders, and a session
// pointing at them. SetUp fails the test if a folder cannot be made.
class LogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::wstring* folder : {&setup, &temp, &local, &install})
            ASSERT_TRUE(::CreateDirectoryW(folder->c_str(), nullptr));
        s.ProgramName = L"Log Probe";
        s.VersionSuffix = L" 2.0";
        s.ProgramId = L"LogProbe";
        s.UninstallerExeName = L"Uninstall-LogProbe.exe";
        s.SetupFolder = setup;
        s.TempFolder = temp;
        s.LocalAppDataFolder = local;
        s.InstallFolder = install;
        s.RunMode = definition::RunMode::Silent;  // no message box may wait for a click in a test
    }

    // Every folder that is tried holds the log under the same name, built from ProgramId.
    static std::wstring LogIn(const std::wstring& folder) { return folder + L"\\Install Log-LogProbe.txt"; }

    // A failed CreateLog ends the run by throwing SetupExit. Its code is returned here, or -1 when
    // CreateLog returns normally.
    int CreateLogExitCode() {
        try {
            engine::CreateLog(s);
        } catch (const base::SetupExit& exit) {
            return exit.code;
        }
        return -1;
    }

    fileio_test::TempFolder root;
    const std::wstring setup = root / L"setup";
    const std::wstring temp = root / L"temp";
    const std::wstring local = root / L"local";
    const std::wstring install = root / L"install";
    session::Session s;
};

// The old logs are made read-only first. CreateLog still removes the ones in temp and local and
// replaces the one beside the setup with an empty file.
TEST_F(LogFiles, CreatedBesideTheSetupAfterOldLogsAreDeletedEverywhere) {
    for (const std::wstring* folder : {&setup, &temp, &local}) {
        WriteRaw(LogIn(*folder), "old log");
        ::SetFileAttributesW(LogIn(*folder).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    EXPECT_EQ(CreateLogExitCode(), -1);
    EXPECT_EQ(s.LogPath, LogIn(setup));
    EXPECT_EQ(s.LogFileName, L"Install Log-LogProbe.txt");
    EXPECT_TRUE(s.log.IsOpen());
    EXPECT_FALSE(Exists(LogIn(temp)));
    EXPECT_FALSE(Exists(LogIn(local)));
    EXPECT_TRUE(ReadRaw(LogIn(setup)).empty()) << "the old content is gone";
}

TEST_F(LogFiles, FallsBackWhenTheSetupFolderCannotTakeIt) {
    // A folder of the log's name stands in for a read-only medium.
    ASSERT_TRUE(::CreateDirectoryW(LogIn(setup).c_str(), nullptr));
    EXPECT_EQ(CreateLogExitCode(), -1);
    EXPECT_EQ(s.LogPath, LogIn(temp));

    // A session whose setup and temp folders do not exist falls through to the local application
    // data folder. CreateLog is called directly because this call is expected to succeed.
    session::Session other;
    other.ProgramId = L"LogProbe";
    other.SetupFolder = root / L"missing";
    other.TempFolder = root / L"missing-too";
    other.LocalAppDataFolder = local;
    engine::CreateLog(other);
    EXPECT_EQ(other.LogPath, LogIn(local));
}

// When the setup folder lies inside the temporary folder, the log goes to the temporary folder
// itself and nothing is written in the inner one.
TEST_F(LogFiles, APackageInsideTheTemporaryFolderNeverWritesBesideItself) {
    const std::wstring inner = temp + L"\\unpacked";
    ASSERT_TRUE(::CreateDirectoryW(inner.c_str(), nullptr));
    s.SetupFolder = inner;
    EXPECT_EQ(CreateLogExitCode(), -1);
    EXPECT_EQ(s.LogPath, LogIn(temp));
    EXPECT_FALSE(Exists(LogIn(inner)));
}

// Directories of the log's name block all three folders, so CreateLog exits with 6 and leaves no
// open log and no path. The report file in temp holds the message line followed by three empty
// lines.
TEST_F(LogFiles, NoFolderTakesItEndsWithSixAndTheSilentReport) {
    for (const std::wstring* folder : {&setup, &temp, &local})
        ASSERT_TRUE(::CreateDirectoryW(LogIn(*folder).c_str(), nullptr));
    EXPECT_EQ(CreateLogExitCode(), 6);
    EXPECT_EQ(s.ExitCode, 6);
    EXPECT_FALSE(s.log.IsOpen());
    EXPECT_TRUE(s.LogPath.empty());
    EXPECT_EQ(s.PendingMessage,
              L"Setup Error: The Installation Log file cannot be created.  The program cannot be installed.");
    EXPECT_EQ(LogLines(temp + L"\\kvxreturnerror.dat"),
              (std::vector<std::wstring>{L"The Installation Log file cannot be created.", L"", L"", L""}));
}

// A code page and the exact bytes that one written line must produce, with the mark and CR LF
// included.
struct EncodingCase {
    std::int32_t codePage;
    Bytes expected;
};

class LogEncoding : public LogFiles, public ::testing::WithParamInterface<EncodingCase> {};

// The log takes the default code page of the session's files. Writing é t é shows how a non-ASCII
// character is encoded.
TEST_P(LogEncoding, WrittenInTheDefinitionsEncodingWithItsMark) {
    s.files.SetDefaultCodePage(GetParam().codePage);
    engine::CreateLog(s);
    s.log.Write(L"\x00E9t\x00E9");
    s.log.Flush();
    EXPECT_EQ(ReadRaw(s.LogPath), GetParam().expected);
}

// 1200 gives FF FE and little-endian units, 1201 gives FE FF and big-endian units, 65001 gives the
// EF BB BF mark and C3 A9 for é, and 1252 gives one byte E9 and no mark.
INSTANTIATE_TEST_SUITE_P(
    CodePages, LogEncoding,
    ::testing::Values(
        EncodingCase{1200, B({0xFF, 0xFE, 0xE9, 0, 't', 0, 0xE9, 0, 0x0D, 0, 0x0A, 0})},
        EncodingCase{1201, B({0xFE, 0xFF, 0, 0xE9, 0, 't', 0, 0xE9, 0, 0x0D, 0, 0x0A})},
        EncodingCase{65001, B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 't', 0xC3, 0xA9, 0x0D, 0x0A})},
        // Windows-1252 is Wine's ANSI code page for the English locale.
        EncodingCase{1252, B({0xE9, 't', 0xE9, 0x0D, 0x0A})}));

// Write only collects lines; Flush, ExitWith and RunExitCleanup write them out, and RunExitCleanup
// also closes the log. The SetupExit thrown by ExitWith is caught so the test can go on.
TEST_F(LogFiles, LinesReachTheFileAtFlushAndWhenTheRunEnds) {
    engine::CreateLog(s);
    s.log.Write(L"first");
    EXPECT_TRUE(ReadRaw(s.LogPath).empty()) << "lines are collected, not written one by one";
    s.log.Flush();
    EXPECT_EQ(LogLines(s.LogPath), (std::vector<std::wstring>{L"first"}));

    s.log.Write(L"before the end");
    try {
        session::ExitWith(s, 3);
    } catch (const base::SetupExit&) {
    }
    EXPECT_EQ(LogLines(s.LogPath).back(), L"before the end") << "ExitSetup writes the log out first";

    s.log.Write(L"during clean-up");
    session::RunExitCleanup(s);
    EXPECT_EQ(LogLines(s.LogPath).back(), L"during clean-up");
    EXPECT_FALSE(s.log.IsOpen());
}

// The prefix must be more than eight characters longer than the text, start with a digit and hold
// a colon. Its exact format is not fixed here.
TEST_F(LogFiles, EventLinesStartWithTheDateAndTime) {
    engine::CreateLog(s);
    s.log.WriteEvent(L" - BEGIN Something");
    s.log.Flush();
    const std::wstring line = LogLines(s.LogPath).at(0);
    ASSERT_GT(line.size(), std::wstring(L" - BEGIN Something").size() + 8);
    EXPECT_TRUE(line.ends_with(L" - BEGIN Something"));
    EXPECT_TRUE(std::iswdigit(line[0])) << "starts with the date";
    EXPECT_NE(line.find(L':'), std::wstring::npos) << "holds the time";
}

// Every call on a session whose log was never created does nothing. The first free file slot is
// still 1, so no slot was taken.
TEST_F(LogFiles, NothingIsWrittenWithoutALog) {
    s.log.Write(L"lost");
    s.log.WriteEvent(L" - lost");
    s.log.Flush();
    engine::CloseLog(s);
    engine::FinishLog(s);
    engine::DiscardLog(s);
    EXPECT_EQ(s.files.FreeSlot(), 1);
}

// CloseLog deletes the listed helper files from temp and KVX-SetACL.exe from the user temp folder,
// but leaves kvxun-if.dat. With the setup folder set to the install folder, the log there is
// written out and made read-only, while its file slot stays open.
TEST_F(LogFiles, CloseLogDeletesHelperFilesAndProtectsALogInTheInstallFolder) {
    const std::wstring userTemp = root / L"usertemp";
    ASSERT_TRUE(::CreateDirectoryW(userTemp.c_str(), nullptr));
    s.UserTempFolder = userTemp;
    const wchar_t* helpers[] = {L"KVXTEMP.GIF", L"KVXAnimSupport.exe", L"KVXIU.EXE",
                                L"S-Uninstall-LogProbe.exe", L"KVX-SetACL.exe"};
    for (const wchar_t* name : helpers) WriteRaw(temp + L"\\" + name, "x");
    WriteRaw(userTemp + L"\\KVX-SetACL.exe", "x");
    WriteRaw(temp + L"\\kvxun-if.dat", "kept until the run ends");

    s.SetupFolder = install;
    engine::CreateLog(s);
    s.log.Write(L"line");
    engine::CloseLog(s);
    for (const wchar_t* name : helpers) EXPECT_FALSE(Exists(temp + L"\\" + name)) << name;
    EXPECT_FALSE(Exists(userTemp + L"\\KVX-SetACL.exe"));
    EXPECT_TRUE(Exists(temp + L"\\kvxun-if.dat"));
    EXPECT_TRUE(::GetFileAttributesW(s.LogPath.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(LogLines(s.LogPath), (std::vector<std::wstring>{L"line"}));
    EXPECT_TRUE(s.files.IsOpen(s.log.Slot())) << "the slot is closed when the run ends";

    // Beside a setup outside the install folder, the closed log stays writable.
    s.SetupFolder = setup;
    engine::CreateLog(s);
    engine::CloseLog(s);
    EXPECT_FALSE(::GetFileAttributesW(s.LogPath.c_str()) & FILE_ATTRIBUTE_READONLY);
}

// A second CreateLog gives back the first slot before taking one and recreates the file, so the
// line written to the first log does not appear.
TEST_F(LogFiles, ASecondLogOfTheRunReplacesTheFirstCleanly) {
    engine::CreateLog(s);
    const int firstSlot = s.log.Slot();
    s.log.Write(L"first log");
    engine::CreateLog(s);
    EXPECT_EQ(s.log.Slot(), firstSlot) << "the first slot was given back";
    s.log.Write(L"second log");
    s.log.Flush();
    EXPECT_EQ(LogLines(s.LogPath), (std::vector<std::wstring>{L"second log"}));
}

// FinishLog copies the log into the install folder, replacing a read-only older copy, and moves
// LogPath to the copy. The -Patch name is used only when both the run's kind and the declared kind
// are Patch; a patch run of an application with upgrade support uses the plain name.
TEST_F(LogFiles, FinishLogKeepsACopyInTheInstallFolder) {
    using definition::InstallKind;
    struct Case {
        InstallKind ofRun;
        InstallKind declared;
        const wchar_t* name;
    };
    for (const Case& c : {Case{InstallKind::Application, InstallKind::Application, L"KVXLastInstallLog.txt"},
                          Case{InstallKind::Patch, InstallKind::ApplicationWithUpgradeSupport, L"KVXLastInstallLog.txt"},
                          Case{InstallKind::Patch, InstallKind::Patch, L"KVXLastInstallLog-Patch.txt"}}) {
        s.run.installKind = c.ofRun;
        s.InstallType = c.declared;
        engine::CreateLog(s);
        const std::wstring original = s.LogPath;
        WriteRaw(install + L"\\" + c.name, "an older copy");
        ::SetFileAttributesW((install + L"\\" + c.name).c_str(), FILE_ATTRIBUTE_READONLY);
        s.log.Write(L"installed");
        engine::FinishLog(s);
        EXPECT_EQ(s.LogPath, install + L"\\" + c.name);
        EXPECT_EQ(LogLines(s.LogPath), (std::vector<std::wstring>{L"installed"}));
        EXPECT_EQ(LogLines(original), (std::vector<std::wstring>{L"installed"})) << "the original stays";
        ::SetFileAttributesW(s.LogPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The install folder does not exist, so the copy fails and LogPath still points at the log beside
// the setup, which is kept.
TEST_F(LogFiles, FinishLogLeavesTheLogWhenTheCopyFails) {
    s.InstallFolder = root / L"never-made";
    engine::CreateLog(s);
    engine::FinishLog(s);
    EXPECT_EQ(s.LogPath, LogIn(setup));
    EXPECT_TRUE(Exists(s.LogPath));
}

// With KeepLogFile off, /showlog on the command line (matched without regard to case) keeps the
// log and skips the copy. Without it, FinishLog closes the log and deletes the file.
TEST_F(LogFiles, FinishLogWithoutKeepingDeletesItUnlessItIsToBeShown) {
    s.KeepLogFile = false;
    s.CommandLine = L"/silent /showlog";
    engine::CreateLog(s);
    engine::FinishLog(s);
    EXPECT_TRUE(Exists(LogIn(setup)));
    EXPECT_FALSE(Exists(install + L"\\KVXLastInstallLog.txt"));

    s.CommandLine = L"/SILENT";
    engine::CreateLog(s);
    s.log.Write(L"gone");
    engine::FinishLog(s);
    EXPECT_FALSE(Exists(LogIn(setup))) << "deleted although its slot was still open";
    EXPECT_FALSE(s.log.IsOpen());
}

// DiscardLog deletes the file and leaves the log closed, so later writes are dropped.
TEST_F(LogFiles, DiscardLogDeletesIt) {
    engine::CreateLog(s);
    s.log.Write(L"cancelled");
    engine::DiscardLog(s);
    EXPECT_FALSE(Exists(LogIn(setup)));
    s.log.Write(L"after discarding");  // goes nowhere, raises nothing
}

// WriteCriticalError writes its block at once, with no Flush. The description is trimmed of
// surrounding spaces, and an empty line comes before the failure marker.
TEST_F(LogFiles, CriticalErrorBlock) {
    engine::CreateLog(s);
    s.log.WriteCriticalError(base::RuntimeError(75, L"WriteText", L"  Path/File access error  "));
    EXPECT_EQ(LogLines(s.LogPath),
              (std::vector<std::wstring>{L"**CRITICAL ERROR ENCOUNTERED!**", L"ERROR NUMBER: 75",
                                         L"ERROR DESCRIPTION: Path/File access error", L"",
                                         L"**INSTALL FAILED!**"}))
        << "written out at once";
}

// WriteAbortLog runs without a prior CreateLog, yet LogPath is set afterwards. The log holds a
// header naming ProgramName and VersionSuffix, then the custom prerequisite results, then the
// given line, and no program installation section. Only entry 1 has result text, and it is cleared
// once written.
TEST_F(LogFiles, AbortLogIsTheHeaderAndOneLine) {
    s.CustomPrerequisites.resize(2);
    s.CustomPrerequisites[1].ResultText = {L"Checking Runtime", L"Prerequisite failed."};
    engine::WriteAbortLog(s, L"A required component, Runtime, does not exist on the machine.");
    const auto lines = LogLines(s.LogPath);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines.front(), L"INSTALLATION LOG FILE FOR Log Probe 2.0");
    EXPECT_EQ(lines.back(), L"A required component, Runtime, does not exist on the machine.");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"**PROGRAM INSTALLATION**"), 0);
    EXPECT_EQ(std::vector<std::wstring>(lines.end() - 6, lines.end() - 1),
              (std::vector<std::wstring>{L"**CUSTOM PREREQUISITE CHECK RESULTS**", L"",
                                         L"Checking Runtime", L"Prerequisite failed.", L""}));
    EXPECT_TRUE(s.CustomPrerequisites[1].ResultText.empty()) << "reported once";
}

// HKEY_LOCAL_MACHINE is redirected for this process only, so the test never
// makes the authoring tool look installed to other tests running meanwhile.
class PrivateLocalMachine {
public:
    // The key name carries the process id, so test processes running side by side use different
    // keys. RegOverridePredefKey then maps HKEY_LOCAL_MACHINE onto that key for calls made by this
    // process.
    PrivateLocalMachine() {
        name_ = L"Software\\KvxTests\\hklm-" + std::to_wstring(::GetCurrentProcessId());
        ::RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key_, nullptr);
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_);
    }
    // The override is removed before the key is closed and its tree deleted.
    ~PrivateLocalMachine() {
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        ::RegCloseKey(key_);
        ::SHDeleteKeyW(HKEY_CURRENT_USER, name_.c_str());
    }

private:
    std::wstring name_;
    HKEY key_ = nullptr;
};

std::wstring LastInstallLogPath() {
    wchar_t data[1024] = L"<none>";
    DWORD size = sizeof data - sizeof(wchar_t);
    HKEY key = nullptr;
    // KEY_WOW64_32KEY reads the 32-bit view. Registry key names ignore case, so this opens the key
    // the test creates as KVX Setup.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVX SETUP", 0, KEY_READ | KEY_WOW64_32KEY,
                        &key) == ERROR_SUCCESS) {
        ::RegQueryValueExW(key, L"LastInstallLogPath", nullptr, nullptr,
                           reinterpret_cast<BYTE*>(data), &size);
        ::RegCloseKey(key);
    }
    return data;
}

// Once BuilderPresent is set, the value tracks the log. It holds the path beside the setup after
// CreateLog and the install folder copy after FinishLog. It becomes an empty string after a
// FinishLog that deletes the log, and after DiscardLog.
TEST_F(LogFiles, LastInstallLogPathFollowsTheLogWhileTheBuilderIsPresent) {
    PrivateLocalMachine machine;
    HKEY builder = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVX Setup", 0, nullptr, 0,
                                KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &builder, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(builder);

    engine::CreateLog(s);
    EXPECT_EQ(LastInstallLogPath(), L"<none>") << "written only while the builder is present";
    s.BuilderPresent = true;
    engine::CreateLog(s);
    EXPECT_EQ(LastInstallLogPath(), LogIn(setup));
    engine::FinishLog(s);
    EXPECT_EQ(LastInstallLogPath(), install + L"\\KVXLastInstallLog.txt");
    s.KeepLogFile = false;
    engine::CreateLog(s);
    engine::FinishLog(s);
    EXPECT_EQ(LastInstallLogPath(), L"");
    engine::CreateLog(s);
    engine::DiscardLog(s);
    EXPECT_EQ(LastInstallLogPath(), L"");
}

}  // namespace
