// Cancel while the wizard installs: during the files the run is rolled back
// from its backups; once the uninstall definition file exists the new
// uninstaller takes everything away again.  Either way the run ends with
// exit code 22.  The tests hold the setup at a known point (its threads
// stopped, or a program it waits for) before they ask the window to close,
// so the outcome does not hang on how fast the machine is.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;
using e2e::RunningSetup;

constexpr wchar_t kCancelled[] = L"You have cancelled the installation. The program is not installed.";

int CountFiles(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do ++count;
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return count;
}

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

bool WaitFor(const std::wstring& path, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (e2e::PathExists(path)) return true;
        ::Sleep(100);
    }
    return e2e::PathExists(path);
}

// The installation asks before it stops: true when the question came and
// was answered.
bool AnswerCancelQuestion(const RunningSetup& setup, bool cancel) {
    HWND question = setup.waitForWindow(L"Question", std::chrono::seconds(30));
    if (!question || !e2e::WaitForChild(question, L"Do you want to cancel the installation?", std::chrono::seconds(5)))
        return false;
    e2e::Click(e2e::WaitForChild(question, cancel ? L"Yes" : L"No"));
    // Gone, not only hidden: until the question is taken down the wizard
    // is still answering it, and a key pressed meanwhile would be lost.
    // (Without a window manager Wine takes up to two seconds to hide it.)
    for (int i = 0; i < 100 && ::IsWindow(question); ++i) ::Sleep(100);
    e2e::Settle();
    return true;
}

// Answers the end-of-run notice and returns its text.
std::wstring AnswerNotice(const RunningSetup& setup) {
    HWND notice = setup.waitForWindow(L"Notice", std::chrono::seconds(60));
    if (!notice) return L"(no notice)";
    HWND text = e2e::WaitForChild(notice, kCancelled, std::chrono::seconds(5));
    e2e::Screenshot(L"wizard-cancel-notice");
    e2e::Click(e2e::WaitForChild(notice, L"OK"));
    return text ? kCancelled : L"(another text)";
}

// The program a package runs and waits for, lying in the package folder:
// it runs until the test lets it end (at the latest when the test ends).
struct WaitProbe {
    explicit WaitProbe(const Package& pkg)
        : program(pkg.path(L"wait_probe.exe")), started(pkg.path(L"started.txt")), release(pkg.path(L"release.txt")) {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder(self);
        folder.resize(folder.rfind(L'\\'));
        copied = ::CopyFileW((folder + L"\\wait_probe.exe").c_str(), program.c_str(), FALSE) != 0;
    }
    ~WaitProbe() { Release(); }
    std::wstring RunProgramLine() const { return program + L" \"" + started + L"\" \"" + release + L"\"\r\n"; }
    void Release() {
        if (e2e::PathExists(release)) return;
        WriteText(release, "");
        for (int i = 0; i < 100 && e2e::PathExists(started); ++i) ::Sleep(100);
    }
    std::wstring program, started, release;
    bool copied = false;
};

// One program file, and the probe run after the records are written: the
// setup waits there for as long as the test holds the probe.
void WriteHeldPackage(const Package& pkg, const std::wstring& name, const std::wstring& version,
                      const WaitProbe& probe) {
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:" + version +
                            L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
                            L"<RUNPROGRAMS>\r\n" +
                            probe.RunProgramLine() + L"</RUNPROGRAMS>\r\n",
                        true);
}

TEST(WizardCancel, DuringTheFilesRollsTheRunBack) {
    Package pkg(L"cancel-files");
    const std::wstring target = pkg.path(L"Cancel Probe");
    ::CreateDirectoryW(target.c_str(), nullptr);
    WriteText(target + L"\\config.ini", "user settings");
    pkg.writeFile(L"config.ini", "new settings");
    // Enough files that the phase is still copying when the test has seen
    // the first of them and stopped the setup; a close request queued even
    // after the last file is still taken before the account rights begin.
    constexpr int kFiles = 600;
    std::wstring lines = L"\\config.ini<TO><PROGRAMFOLDER>\\config.ini\r\n";
    for (int i = 0; i < kFiles; ++i) {
        const std::wstring name = L"f" + std::to_wstring(10000 + i) + L".txt";
        pkg.writeFile(L"data\\" + name, "x");
        lines += L"\\data\\" + name + L"<TO><PROGRAMFOLDER>\\data\\" + name + L"\r\n";
    }
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Cancel Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n" + lines +
                            L"</INSTALL>\r\n",
                        true);
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Cancel Probe Install");
    ASSERT_NE(wizard, nullptr);
    e2e::Click(e2e::WaitForChild(wizard, L"Next >"));

    // The close request is queued while the setup stands still with only
    // the first files copied; the phase takes it at its next progress step.
    int copied = 0;
    for (int i = 0; i < 6000 && copied == 0 && !setup.exited(); ++i) {
        setup.suspend();
        copied = CountFiles(target + L"\\data");
        if (copied > 0) e2e::CloseWindow(wizard);
        setup.resume();
        if (copied == 0) ::Sleep(5);
    }
    ASSERT_GT(copied, 0) << "the files never started";

    ASSERT_TRUE(AnswerCancelQuestion(setup, true));
    EXPECT_EQ(AnswerNotice(setup), kCancelled);
    EXPECT_EQ(setup.waitForExit(), 22u);
    EXPECT_FALSE(e2e::PathExists(target + L"\\data")) << "files and the folder the run made are gone";
    EXPECT_EQ(e2e::ReadFileBytes(target + L"\\config.ini"), "user settings") << "the overwritten file is back";
    EXPECT_FALSE(e2e::PathExists(target + L"\\OverwriteFileBackups"));
    EXPECT_FALSE(e2e::PathExists(target + L"\\Uninstall-CancelProbe.exe"));
    EXPECT_FALSE(e2e::PathExists(target + L"\\KVXun.dat"));
}

TEST(WizardCancel, AfterTheUninstallFileRunsTheNewUninstaller) {
    Package pkg(L"cancel-undo");
    const std::wstring target = pkg.path(L"Undo Probe");
    const std::wstring arpKey = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\Undo Probe 2.0";
    WaitProbe probe(pkg);
    ASSERT_TRUE(probe.copied);
    WriteHeldPackage(pkg, L"Undo Probe", L"2.0", probe);
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Undo Probe Install");
    ASSERT_NE(wizard, nullptr);
    e2e::Click(e2e::WaitForChild(wizard, L"Next >"));

    // The setup now waits for the probe: everything up to the uninstall
    // records has been done.
    ASSERT_TRUE(WaitFor(probe.started, 60000)) << "the run-program phase was never reached";
    ASSERT_TRUE(e2e::PathExists(target + L"\\KVXun.dat"));
    ASSERT_TRUE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, arpKey, L"DisplayName", false).has_value());
    e2e::CloseWindow(wizard);
    ASSERT_TRUE(AnswerCancelQuestion(setup, true));

    EXPECT_EQ(AnswerNotice(setup), kCancelled);
    // The run ends at once; it does not wait for the program any longer.
    EXPECT_EQ(setup.waitForExit(std::chrono::seconds(30)), 22u);
    probe.Release();
    // The uninstaller's clean-up copy removes its own file and the folders.
    for (int i = 0; i < 100 && e2e::PathExists(target); ++i) ::Sleep(100);
    EXPECT_FALSE(e2e::PathExists(target + L"\\app.exe"));
    EXPECT_FALSE(e2e::PathExists(target + L"\\KVXun.dat"));
    EXPECT_FALSE(e2e::PathExists(target)) << "the folder the wizard made is gone";
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, arpKey, L"DisplayName", false).has_value())
        << "the Add/Remove Programs entry is gone";
}

// The keyboard's ways out while the wizard installs (the Cancel button is
// gone by then): each asks first; No goes on, Yes stops the run.
struct CloseRequest {
    const char* name;
    WORD key;
    bool alt;
};

class KeyboardCancel : public ::testing::TestWithParam<CloseRequest> {};

TEST_P(KeyboardCancel, AsksAndYesRunsTheNewUninstaller) {
    const CloseRequest& request = GetParam();
    Package pkg(std::wstring(L"cancel-key-") + (request.alt ? L"altf4" : L"esc"));
    const std::wstring target = pkg.path(L"Key Probe");
    WaitProbe probe(pkg);
    ASSERT_TRUE(probe.copied);
    WriteHeldPackage(pkg, L"Key Probe", L"1.0", probe);
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Key Probe Install");
    ASSERT_NE(wizard, nullptr);
    ::Sleep(2500);  // the splash fades first
    e2e::PressKey(wizard, VK_RETURN);
    ASSERT_TRUE(WaitFor(probe.started, 60000)) << "the run-program phase was never reached";

    e2e::PressKey(wizard, request.key, request.alt);
    ASSERT_TRUE(AnswerCancelQuestion(setup, false)) << "the request asks first";
    EXPECT_FALSE(setup.exited()) << "No goes on";
    EXPECT_TRUE(e2e::WaitForKeyboard(wizard)) << "the keyboard reaches the wizard again";

    e2e::PressKey(wizard, request.key, request.alt);
    ASSERT_TRUE(AnswerCancelQuestion(setup, true)) << "a second request asks again";
    EXPECT_EQ(AnswerNotice(setup), kCancelled);
    EXPECT_EQ(setup.waitForExit(std::chrono::seconds(30)), 22u);
    probe.Release();
    for (int i = 0; i < 100 && e2e::PathExists(target); ++i) ::Sleep(100);
    EXPECT_FALSE(e2e::PathExists(target)) << "the new uninstaller took the installation away";
}

INSTANTIATE_TEST_SUITE_P(WizardCancel, KeyboardCancel,
                         ::testing::Values(CloseRequest{"Esc", VK_ESCAPE, false}, CloseRequest{"AltF4", VK_F4, true}),
                         [](const ::testing::TestParamInfo<CloseRequest>& param) { return std::string(param.param.name); });

}  // namespace
