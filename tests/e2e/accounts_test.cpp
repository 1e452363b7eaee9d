// Who installs and for whom, as the machine shows it: the log header, the
// uninstall definition file and the Add/Remove Programs entry name the
// account that is really logged on; the program to open is started the way
// the account decision chose; and an administrator's install on behalf of a
// standard user (a test build whose account facts say so, see
// probes/setup_impersonating.cpp) does its per-user work as that user.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <string>

#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

// The interactive user as Windows names it: computer\user.
std::wstring LoggedOnAccount() {
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = L"", user[256] = L"";
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1, userSize = 256;
    ::GetComputerNameW(computer, &computerSize);
    ::GetUserNameW(user, &userSize);
    return std::wstring(computer) + L"\\" + user;
}

void ExpectInOrder(const std::wstring& text, std::initializer_list<std::wstring> lines) {
    std::size_t at = 0;
    for (const std::wstring& line : lines) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::wstring::npos) << "missing or out of order: " << testing::PrintToString(line);
        at = found + line.size();
    }
}

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

bool WaitForPath(const std::wstring& path, bool present) {
    for (int i = 0; i < 100; ++i) {
        if (e2e::PathExists(path) == present) return true;
        ::Sleep(100);
    }
    return false;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    return true;
}

// A package whose program is the wait probe: opened at the end, it writes
// "started.txt" and runs until the test writes "release.txt".  It makes a
// value under HKEY_CURRENT_USER and a shortcut on the user's desktop.
struct AccountPackage {
    explicit AccountPackage(const std::wstring& name) : pkg(name) {
        programName = L"Acct Probe " + Pid() + L" " + name;
        target = pkg.path(L"target");
        started = pkg.path(L"started.txt");
        release = pkg.path(L"release.txt");
        ran = pkg.path(L"ran.txt");
        userKey = L"Software\\KvxE2eAcct" + Pid() + name;
        shortcut = e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + programName + L".lnk";
        ::CopyFileW((e2e::TestProgramFolder() + L"\\wait_probe.exe").c_str(), pkg.path(L"app.exe").c_str(), FALSE);
        pkg.writeDefinition(
            L"<PROGRAMINFO>\r\nNAME:" + programName + L"\r\nVERSION:1.0\r\nUNINSTALLSUPPORT:1\r\n</PROGRAMINFO>\r\n"
            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
            L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>" + programName + L"\r\n</LINKS>\r\n"
            L"<REGISTRY>\r\nCREATEKEY:HKEY_CURRENT_USER\\" + userKey + L"\r\n"
            L"SETKEYVALUE:HKEY_CURRENT_USER\\" + userKey + L"<VALUE>Who<TO><LOUSER>\r\n</REGISTRY>\r\n"
            L"<RUNPROGRAMS>\r\n<PROGRAMFOLDER>\\app.exe \"" + ran + L"\" \"" + release +
                L"\"<NOWAIT><NARUNASNA>\r\n</RUNPROGRAMS>\r\n"
            L"<MISCELLANEOUS>\r\nOPENPROGRAM:<PROGRAMFOLDER>\\app.exe \"" + started + L"\" \"" + release +
                L"\"\r\n</MISCELLANEOUS>\r\n",
            true);
    }
    ~AccountPackage() {
        WriteText(release, "");
        WaitForPath(started, false);
        WaitForPath(ran, false);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, userKey.c_str());
        ::DeleteFileW(shortcut.c_str());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, arpKey().c_str());
    }
    std::wstring arpKey() const {
        return L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + programName + L" 1.0";
    }
    std::wstring log() const { return e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt"); }
    // Runs the given build of the setup, copied into the package folder.
    e2e::RunResult install(const std::wstring& setup, const std::wstring& switches) const {
        if (setup.empty()) return pkg.run(switches + L" /D=\"" + target + L"\"");
        const std::wstring copy = pkg.path(L"SetupImpersonating.exe");
        ::CopyFileW((e2e::TestProgramFolder() + L"\\" + setup).c_str(), copy.c_str(), FALSE);
        return pkg.runProgram(copy, switches + L" /D=\"" + target + L"\"", pkg.folder());
    }
    e2e::RunResult uninstall() const {
        return e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, programName + L" 1.0", L"/AUTO");
    }

    Package pkg;
    std::wstring programName, target, started, release, ran, userKey, shortcut;
};

TEST(Accounts, TheLoggedOnAccountIsRecordedAndTheProgramOpensDirectly) {
    AccountPackage p(L"records");
    const auto r = p.install(L"", L"/SILENT");
    ASSERT_EQ(r.exitCode, 0u);
    const std::wstring account = LoggedOnAccount();
    const std::wstring log = p.log();
    EXPECT_NE(log.find(L"Running under account: " + account + L" (Admin)"), std::wstring::npos) << account;
    // Wine's user-information call fails, so the state of the account is unknown.
    EXPECT_NE(log.find(L"Install started by: " + account + L" (Admin status unknown, N-U-G-I ret: 2140 )"),
              std::wstring::npos);
    EXPECT_NE(log.find(L"Impersonation Mode: Disabled"), std::wstring::npos);
    EXPECT_EQ(log.find(L"Impersonation -"), std::wstring::npos);
    EXPECT_NE(e2e::ReadUtf16File(p.target + L"\\KVXun.dat").find(L"LOGGEDON_USER_ACCOUNT:" + account),
              std::wstring::npos);
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, p.arpKey(), L"KVXSetupInstallLOUser", false), account);
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, p.userKey, L"Who", false), account) << "<LOUSER>";
    // User account control is off under Wine: the program starts directly.
    EXPECT_TRUE(WaitForPath(p.started, true)) << "the program to open is running";
    EXPECT_NE(log.find(L" - RUN PROGRAM (NO WAIT, runmode 0): "), std::wstring::npos) << "the administrator's own run";
}

TEST(Accounts, BootstrapperIsHandedTheProgramToOpen) {
    AccountPackage p(L"bs");
    const auto r = p.install(L"", L"/SILENT /BS");
    ASSERT_EQ(r.exitCode, 0u);
    const std::string handed = e2e::ReadFileBytes(p.pkg.tempFolder() + L"\\KVXBSreturn.dat");
    const std::wstring program = p.target + L"\\app.exe \"" + p.started + L"\" \"" + p.release + L"\"";
    EXPECT_EQ(handed, std::string(program.begin(), program.end()) + "\r\n");
    ::Sleep(1000);
    EXPECT_FALSE(e2e::PathExists(p.started)) << "the bootstrapper starts it, not the setup";
}

TEST(Accounts, StandardUsersPerUserWorkIsDoneAsThatUserAndUndone) {
    AccountPackage p(L"imp");
    const auto r = p.install(L"SetupImpersonating.exe", L"/SILENT");
    ASSERT_EQ(r.exitCode, 0u);
    const std::wstring account = LoggedOnAccount();
    const std::wstring log = p.log();
    ExpectInOrder(log, {
        L"Running under account: KVXTEST\\Administrator (Admin)",
        L"Install started by: " + account + L" (Non-Admin)",
        L"Impersonation Mode: Enabled",
        L"Installation Mode: Admin install by non-admin; non-admin profile used",
        L" - BEGIN Processing Links",
        L" - Starting Impersonation", L" - Ending Impersonation",
        L" - Link created successfully",
        L" - BEGIN Processing Registry CreateKey Statements",
        L" - Starting Impersonation", L" - Ending Impersonation",
        L" - BEGIN Processing Registry SetKeyValue Statements",
        L" - Starting Impersonation", L" - Ending Impersonation",
    });
    // One user on this machine: the logged-on user's hive and desktop are
    // the ones this test sees.
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, p.userKey, L"Who", false), account);
    EXPECT_TRUE(e2e::PathExists(p.shortcut));
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, p.arpKey(), L"KVXSetupInstallLOUser", false), account);
    // Started with the logged-on user's token: that way has no fall-back, so
    // a running program shows it worked.
    EXPECT_TRUE(WaitForPath(p.started, true)) << "the program to open is running";
    // So is the run-program item marked to run as the logged-on user.
    EXPECT_NE(log.find(L" - RUN PROGRAM (Run as Non-Admin, NO WAIT, runmode 0): "), std::wstring::npos);
    EXPECT_TRUE(WaitForPath(p.ran, true));
    WriteText(p.release, "");
    WaitForPath(p.started, false);
    WaitForPath(p.ran, false);

    const auto removed = p.uninstall();
    EXPECT_EQ(removed.exitCode, 0u);
    for (int i = 0; i < 100 && KeyExists(HKEY_LOCAL_MACHINE, p.arpKey()); ++i) ::Sleep(100);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, p.userKey));
    EXPECT_FALSE(e2e::PathExists(p.shortcut));
}

// The same installation removed by an uninstaller started with the
// administrator's credentials (a test build that answers as that account):
// the logged-on user's registry lines go from that user's own hive, reached
// as that user, and the removal leaves nothing.
TEST(Accounts, TheUninstallerRemovesTheLoggedOnUsersRegistryAsThatUser) {
    AccountPackage p(L"unimp");
    ASSERT_EQ(p.install(L"SetupImpersonating.exe", L"/SILENT").exitCode, 0u);
    const std::wstring account = LoggedOnAccount();
    ASSERT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, p.userKey, L"Who", false), account);
    EXPECT_NE(e2e::ReadUtf16File(p.target + L"\\KVXun.dat").find(L"USEDINSTALLMODE:1\r\n"), std::wstring::npos);
    WaitForPath(p.started, true);
    WaitForPath(p.ran, true);
    WriteText(p.release, "");
    WaitForPath(p.started, false);
    WaitForPath(p.ran, false);

    const std::wstring command =
        e2e::ReadRegString(HKEY_LOCAL_MACHINE, p.arpKey(), L"UninstallString", false).value_or(L"");
    ASSERT_GT(command.size(), 2u);
    const std::wstring uninstaller = command.substr(1, command.find(L'"', 1) - 1);
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\UninstallerImpersonating.exe").c_str(),
                            uninstaller.c_str(), FALSE));
    EXPECT_EQ(p.uninstall().exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    const std::wstring log = e2e::ReadUtf16File(p.pkg.tempFolder() + L"\\KVXUninstallLog.txt");
    ExpectInOrder(log, {L"Installed by KVXTEST\\Administrator for the logged-on user " + account +
                            L": that user's registry is reached as that user (this uninstaller runs as "
                            L"KVXTEST\\Administrator)",
                        L"Registry of " + account + L" opened as that user",
                        L"Registry: DELETEKEY:[32BIT]HKEY_CURRENT_USER\\" + p.userKey});
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, p.userKey));
    EXPECT_FALSE(e2e::PathExists(p.shortcut));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, p.arpKey()));
    EXPECT_FALSE(e2e::PathExists(p.target));
}

// A record made for a logged-on user who has no program running now: that
// user's registry lines are never carried out in the hive of the account
// the uninstaller runs under (whose own keys of that name stay); they are
// named as left, and everything else goes.
TEST(Accounts, AnotherUsersRegistryLinesAreLeftWhenThatUserIsNotLoggedOn) {
    Package pkg(L"acct-away");
    const std::wstring program = pkg.path(L"App");
    pkg.writeFile(L"App\\a.txt", "a");
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    const std::wstring key = L"Software\\KvxE2eAway" + Pid();
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"Mine", L"this account's own"));
    const std::wstring entry = L"Away User Probe " + Pid();
    e2e::WriteVouchedRecord(program + L"\\KVXun.dat",
                            L"<PROGRAMINFO>\r\nNAME:App\r\nUSEDINSTALLMODE:1\r\nINSTALLED_UNDER_USER:KVXTEST\\Administrator\r\n"
                            L"LOGGEDON_USER_ACCOUNT:KVXTEST\\Away\r\nINSTALLEDPATH:" + program +
                                L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + program + L"\\a.txt\r\n</UNINSTALLFILES>\r\n",
                            self, entry, HKEY_LOCAL_MACHINE, L"DELETEKEY:HKEY_CURRENT_USER\\" + key + L"\r\n");
    const auto r = pkg.runProgram(self, L"\"" + program + L"\\KVXun.dat\" /AUTO", program);
    EXPECT_EQ(r.exitCode, 2u) << "what is left is named\n" << e2e::ReadUtf16File(pkg.tempFolder() + L"\\KVXUninstallLog.txt");
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"Mine", false).value_or(L""), L"this account's own");
    EXPECT_FALSE(e2e::PathExists(program + L"\\a.txt"));
    const std::wstring log = e2e::ReadUtf16File(pkg.tempFolder() + L"\\KVXUninstallLog.txt");
    ExpectInOrder(log, {std::wstring(L"No program of KVXTEST\\Away runs in this session"),
                        L"Left in the registry of KVXTEST\\Away: DELETEKEY:HKEY_CURRENT_USER\\" + key});
    ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    e2e::DeleteEntry(HKEY_LOCAL_MACHINE, entry);
}

TEST(Accounts, SilentRefusalsEndWithTheirCodeAndReport) {
    struct Case {
        const wchar_t* settings;
        DWORD exitCode;
        const wchar_t* report;
    } cases[] = {
        {L"ADMINBYNONADMIN:0\r\n", 30,
         L"Cannot run as Administrator from non-admin account - you must run it directly from Administrator account."},
        {L"ADMINBYNONADMIN:0\r\nALLOWNONADMIN:1\r\n", 37,
         L"Cannot run as Administrator from non-admin account - simply re-run as a non-admin."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.settings)));
        Package pkg(L"acct-refuse");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Refused " + Pid() + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                            L"<PREREQUISITES>\r\n" + c.settings + L"</PREREQUISITES>\r\n"
                            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                            true);
        const std::wstring copy = pkg.path(L"SetupImpersonating.exe");
        ::CopyFileW((e2e::TestProgramFolder() + L"\\SetupImpersonating.exe").c_str(), copy.c_str(), FALSE);
        const auto r = pkg.runProgram(copy, L"/SILENT", pkg.folder());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.windowsShown.empty());
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->at(0), c.report);
    }
}

// The process that started a process; 0 when it is not found.
DWORD ParentOf(DWORD processId) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && parent == 0; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == processId) parent = entry.th32ParentProcessID;
    ::CloseHandle(snapshot);
    return parent;
}

// The readme the finish page opens is the logged-on user's document: a
// setup working for that user from an administrator's account does not
// open it with its own rights but hands it to the user.
TEST(Accounts, TheReadmeOpensAsTheLoggedOnUser) {
    Package pkg(L"acct-readme");
    const std::wstring name = L"Readme Probe " + Pid();
    const std::wstring readme = L"readme-" + Pid() + L".txt";
    pkg.writeFile(readme, "read me");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\" + readme +
                            L"<TO><PROGRAMFOLDER>\\" + readme + L"\r\n</INSTALL>\r\n<MISCELLANEOUS>\r\n"
                            L"OPENREADME:<PROGRAMFOLDER>\\" + readme + L"\r\n</MISCELLANEOUS>\r\n",
                        true);
    const std::wstring copy = pkg.path(L"SetupImpersonating.exe");
    ::CopyFileW((e2e::TestProgramFolder() + L"\\SetupImpersonating.exe").c_str(), copy.c_str(), FALSE);
    const std::wstring target = pkg.path(L"target");
    e2e::RunningSetup setup(copy, L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(name + L" Install");
    ASSERT_NE(wizard, nullptr);
    e2e::Click(e2e::WaitForChild(wizard, L"Next >"));
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    HWND box = e2e::WaitForChild(wizard, L"Open the README file when you click OK");
    ASSERT_NE(box, nullptr);
    e2e::SetCheck(box, true);
    e2e::Settle();
    e2e::Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);
    const DWORD notepad = e2e::NotepadShowing(readme);
    ASSERT_NE(notepad, 0u) << "the readme is shown";
    EXPECT_NE(ParentOf(notepad), setup.processId()) << "the setup did not open it itself";
    EXPECT_TRUE(e2e::NotepadShowedAndClosed(readme));
    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, name + L" 1.0", L"/AUTO").exitCode, 0u);
    e2e::WaitForUninstallerToFinish();
}

}  // namespace
