// The folders and placeholders as this 32-bit program finds them on 64-bit
// Windows: the real shell, registry views, environment and file system.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "base/file_system.h"
#include "base/text.h"
#include "machine/shell_folders.h"
#include "session/placeholders.h"
#include "engine/well_known_folders.h"
#include "fileio_test_support.h"
#include "prerequisites/os_identify.h"
#include "session/exit.h"
#include "session/session.h"

namespace {

using base::EqualsNoCase;

// Returns an empty string when the variable is missing. It also returns an empty string when the
// value needs 1024 or more characters, because the API then returns the required size instead of a
// length that fits the buffer.
std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

// Records the identified OS and the install's bit width on the session before the two fill calls.
// ProgramFilesFollowTheInstallsBitWidth shows that the Program Files folders depend on that width.
void IdentifyAndFill(session::Session& s, bool installAs64Bit) {
    s.os = prerequisites::IdentifyOperatingSystem();
    s.InstallAs64Bit = installAs64Bit;
    engine::FillWellKnownFolders(s);
    engine::FindProgramFilesFolders(s);
}

// Compares paths without regard to case and prints the actual value on failure. A caller can
// stream more context after the macro, as the loop in SpecialFoldersByCsidl does with the index.
#define EXPECT_SAME_PATH(actual, expected) \
    EXPECT_TRUE(EqualsNoCase(actual, expected)) << "actual: " << testing::PrintToString(actual)

// As a 32-bit process, SystemFolder is system32 while SystemFolder32 is syswow64. TEMP is compared
// after its trailing backslash is removed.
TEST(WellKnownFolders, ThirtyTwoBitProcessOnSixtyFourBitWindows) {
    session::Session s;
    IdentifyAndFill(s, false);
    ASSERT_TRUE(s.os.OsIs64Bit) << "the tests run in a 64-bit prefix";
    const std::wstring windows = Env(L"windir");
    EXPECT_SAME_PATH(s.WindowsFolder, windows);
    EXPECT_SAME_PATH(s.SystemFolder, windows + L"\\system32");
    EXPECT_SAME_PATH(s.SystemFolder32, windows + L"\\syswow64");
    EXPECT_SAME_PATH(s.FontsFolder, windows + L"\\Fonts");
    EXPECT_SAME_PATH(s.TempFolder, base::WithoutTrailingBackslash(Env(L"TEMP")));
    EXPECT_SAME_PATH(s.CommonAppDataFolder, Env(L"ProgramData"));
    EXPECT_SAME_PATH(s.LocalAppDataFolder, Env(L"LOCALAPPDATA"));
    // Every listed folder must be non-empty and must not end in a backslash, so callers can append
    // "\\name" directly. CommonAppDataFolder is checked above but not here.
    for (const std::wstring* folder : {&s.WindowsFolder, &s.SystemFolder, &s.SystemFolder32,
                                       &s.FontsFolder, &s.TempFolder, &s.LocalAppDataFolder}) {
        ASSERT_FALSE(folder->empty());
        EXPECT_NE(folder->back(), L'\\');
    }
}

// The same machine gives the (x86) Program Files folders and a 32-bit registry width for a 32-bit
// install. A 64-bit install gets the plain folders and a 64-bit registry width.
TEST(WellKnownFolders, ProgramFilesFollowTheInstallsBitWidth) {
    session::Session s32;
    IdentifyAndFill(s32, false);
    EXPECT_SAME_PATH(s32.ProgramFilesFolder, L"C:\\Program Files (x86)");
    EXPECT_SAME_PATH(s32.CommonFilesFolder, L"C:\\Program Files (x86)\\Common Files");
    EXPECT_EQ(s32.RegistryAccess.width, 32);

    session::Session s64;
    IdentifyAndFill(s64, true);
    EXPECT_SAME_PATH(s64.ProgramFilesFolder, L"C:\\Program Files");
    EXPECT_SAME_PATH(s64.CommonFilesFolder, L"C:\\Program Files\\Common Files");
    EXPECT_EQ(s64.RegistryAccess.width, 64);
}

// Each <&Hnn> placeholder is replaced by its folder, and the text after it is kept, as the
// "\\Acme" suffix shows. The 64-bit session proves that the same <&H26> line yields a different
// Program Files folder depending on InstallAs64Bit.
TEST(Placeholders, SpecialFoldersByCsidl) {
    session::Session s;
    IdentifyAndFill(s, false);
    s.definition.lines = {L"<&H1A>\\Acme", L"<&H1C>", L"<&H26>", L"<&H2A>", L"<&H24>",
                          L"<&H25>",       L"<&H29>", L"<&H28>", L"<&H23>", L"<&H19>"};
    session::ReplacePlaceholders(s, 0);
    const std::wstring windows = Env(L"windir");
    const std::vector<std::wstring> expected{
        Env(L"APPDATA") + L"\\Acme", Env(L"LOCALAPPDATA"), L"C:\\Program Files (x86)",
        L"C:\\Program Files (x86)", windows, windows + L"\\system32", windows + L"\\syswow64",
        Env(L"USERPROFILE"), Env(L"ProgramData"), Env(L"PUBLIC") + L"\\Desktop"};
    // The sizes are checked first so that the indexed loop cannot run past either vector.
    ASSERT_EQ(s.definition.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_SAME_PATH(s.definition.lines[i], expected[i]) << i;

    session::Session s64;
    IdentifyAndFill(s64, true);
    s64.definition.lines = {L"<&H26>\\Acme", L"<&H2B>"};
    session::ReplacePlaceholders(s64, 0);
    EXPECT_SAME_PATH(s64.definition.lines[0], L"C:\\Program Files\\Acme");
    EXPECT_SAME_PATH(s64.definition.lines[1], L"C:\\Program Files\\Common Files");
}

// The current user only has to end in "\\" plus USERNAME. DATESTD is the local date as yyyy-mm-dd,
// and ROOTDRIVE is the Windows drive with a backslash. SETUPFOLDER is taken from LauncherFolder,
// not SourceFolder.
TEST(Placeholders, AccountsDatesAndEnvironment) {
    session::Session s;
    IdentifyAndFill(s, false);
    s.definition.lines = {L"<CURRENTUSER>", L"<FUNCTION:DATESTD>", L"<%TEMP%>", L"<ROOTDRIVE>",
                          L"<SETUPFOLDER>"};
    s.SourceFolder = L"C:\\Source\\";
    s.LauncherFolder = L"C:\\Launcher";
    session::ReplacePlaceholders(s, 0);
    const std::vector<std::wstring>& lines = s.definition.lines;
    EXPECT_TRUE(base::EndsWithNoCase(lines[0], L"\\" + Env(L"USERNAME"))) << lines[0];
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t date[16];
    // Builds the expected date the same way: a four-digit year, then a zero-padded month and day.
    std::swprintf(date, 16, L"%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(lines[1], date);
    EXPECT_EQ(lines[2], Env(L"TEMP"));
    EXPECT_SAME_PATH(lines[3], Env(L"windir").substr(0, 2) + L"\\");
    // A definition named on the command line: the program's folder.
    EXPECT_EQ(lines[4], L"C:\\Launcher");
}

// Because KVXTF1-1 already exists, the run creates KVXTF1-2. The placeholder matches in any case.
// The second replacement, on the upgrade lines, reuses the folder made by the first call instead
// of making another.
TEST(Placeholders, DesignatedTempFolderIsMadeOnceAndRemovedAtExit) {
    fileio_test::TempFolder temp;
    ASSERT_TRUE(::CreateDirectoryW((temp / L"KVXTF1-1").c_str(), nullptr));
    session::Session s;
    IdentifyAndFill(s, false);
    s.TempFolder = temp.path();
    s.definition.lines = {L"<TEMPFOLDERDESIGNATED>\\a.txt", L"x=<TempFolderDesignated>"};
    s.definition.upgradeFileLines = {L"<TEMPFOLDERDESIGNATED>\\b<TO>c"};
    session::ReplacePlaceholders(s, 0);
    session::ReplacePlaceholders(s, 1);
    const std::wstring made = temp / L"KVXTF1-2";
    EXPECT_EQ(s.DesignatedTempFolder, made);
    EXPECT_TRUE(base::FolderExists(made));
    EXPECT_EQ(s.definition.lines[0], made + L"\\a.txt");
    EXPECT_EQ(s.definition.lines[1], L"x=" + made);
    EXPECT_EQ(s.definition.upgradeFileLines[0], made + L"\\b<TO>c");

    // A file left inside shows that exit cleanup removes the designated folder with its contents.
    // The earlier KVXTF1-1 survives because this run did not make it.
    fileio_test::WriteRaw(made + L"\\left-behind.txt", "x");
    session::RunExitCleanup(s);
    EXPECT_FALSE(base::FolderExists(made));
    EXPECT_TRUE(base::FolderExists(temp / L"KVXTF1-1"));  // not this run's
}

// Working for the logged-on user, the definition lines are that user's and
// the copy of the upgrade lines the process's own account's: a variable
// only this process has is the own account's, not the user's.
TEST(Placeholders, TheUpgradeLinesCopyIsTheProcesssOwnProfile) {
    // The process token is duplicated as a primary token for UserToken, so the "user" is the same
    // account but with its own environment block. A variable set only in this process's
    // environment then separates the two lists.
    session::Session s;
    IdentifyAndFill(s, false);
    HANDLE own = nullptr;
    // TOKEN_DUPLICATE is needed for DuplicateTokenEx below. The original handle is closed once the
    // duplicate exists.
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, &own));
    ASSERT_TRUE(::DuplicateTokenEx(own, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &s.UserToken));
    ::CloseHandle(own);
    s.ImpersonateUser = true;
    ::SetEnvironmentVariableW(L"KVX_OWN_ONLY", L"C:\\OwnProfile");
    // The upgrade lines start as an exact copy, so any difference after replacement comes only
    // from whose environment each list was resolved with.
    s.definition.lines = {L"<%KVX_OWN_ONLY%>\\data.txt<TO><PROGRAMFOLDER>\\data.txt", L"<&H1C>"};
    s.definition.upgradeFileLines = s.definition.lines;
    session::ReplacePlaceholders(s, 0);
    session::ReplacePlaceholders(s, 1);
    ::SetEnvironmentVariableW(L"KVX_OWN_ONLY", nullptr);
    EXPECT_EQ(s.definition.upgradeFileLines[0], L"C:\\OwnProfile\\data.txt<TO><PROGRAMFOLDER>\\data.txt");
    EXPECT_NE(s.definition.lines[0], s.definition.upgradeFileLines[0]) << "the user's environment lacks it";
    EXPECT_SAME_PATH(s.definition.upgradeFileLines[1], machine::SpecialFolder(0x1C));
}

// A test key written in one registry view.
class TestKey {
public:
    // Creates or opens the key in the view given by the KEY_WOW64 flag. The result is not checked,
    // so h_ stays null if creation fails.
    TestKey(HKEY root, const std::wstring& key, REGSAM view) : root_(root), key_(key), view_(view) {
        ::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &h_, nullptr);
    }
    // RegDeleteKeyExW is looked up at run time. If it is absent, the key is simply left behind. It
    // deletes the key only in the same view it was created in.
    ~TestKey() {
        ::RegCloseKey(h_);
        using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
        auto del = reinterpret_cast<DeleteKeyEx>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
        if (del) del(root_, key_.c_str(), view_, 0);
    }
    // The byte count includes the terminating null character, as REG_SZ and REG_EXPAND_SZ data
    // expect.
    void Set(const wchar_t* name, DWORD type, const std::wstring& text) {
        ::RegSetValueExW(h_, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void SetDword(const wchar_t* name, DWORD value) {
        ::RegSetValueExW(h_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

private:
    HKEY root_;
    std::wstring key_;
    REGSAM view_;
    HKEY h_ = nullptr;
};

// The same key name holds a different value in each HKLM view, so the result shows which view the
// run reads. A line without a hive reads the same value as the HKLM line. REG_EXPAND_SZ data is
// expanded and a DWORD becomes decimal text. An empty value takes the text after '|', and a
// missing value becomes <FOLDERNOTFOUND>.
TEST(Placeholders, RegistryValuesInTheRunsRegistryView) {
    // The process id keeps the key name distinct for each run.
    const std::wstring key = L"SOFTWARE\\KvxPlaceholderTest-" + std::to_wstring(::GetCurrentProcessId());
    TestKey view32(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY);
    TestKey view64(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY);
    TestKey user(HKEY_CURRENT_USER, key, 0);
    view32.Set(L"Where", REG_SZ, L"thirty-two");
    view64.Set(L"Where", REG_SZ, L"sixty-four");
    user.Set(L"Data", REG_EXPAND_SZ, L"%windir%\\Acme");
    user.SetDword(L"Count", 42);
    user.Set(L"Empty", REG_SZ, L"");

    const std::vector<std::wstring> lines{
        L"<REGVAL:HKEY_LOCAL_MACHINE\\" + key + L"\\Where>",
        L"<REGVAL:" + key + L"\\Where>\\x",
        L"<REGVAL:HKEY_CURRENT_USER\\" + key + L"\\Data>",
        L"<REGVAL:HKEY_CURRENT_USER\\" + key + L"\\Count>",
        L"<REGVAL:HKEY_CURRENT_USER\\" + key + L"\\Empty|C:\\Fallback>",
        L"<REGVAL:HKEY_CURRENT_USER\\" + key + L"\\Missing>",
    };
    session::Session s;
    IdentifyAndFill(s, false);
    // Each pass selects a registry view and resets the lines, because replacement overwrites them
    // in place.
    for (const bool use64 : {false, true}) {
        engine::SelectRegistryAccess(s, use64);
        s.definition.lines = lines;
        session::ReplacePlaceholders(s, 0);
        const std::wstring where = use64 ? L"sixty-four" : L"thirty-two";
        EXPECT_EQ(s.definition.lines,
                  (std::vector<std::wstring>{where, where + L"\\x", Env(L"windir") + L"\\Acme", L"42",
                                             L"C:\\Fallback", L"<FOLDERNOTFOUND>"}));
    }
}

}  // namespace
