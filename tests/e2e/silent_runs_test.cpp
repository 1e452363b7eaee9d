// A silent run never waits for a person: the messages that other runs show
// go to the silent report (and the log), and the run goes on or ends with
// its exit code.  The fixture fails any silent run that shows a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

// Every top-level window a process creates, hidden and message-only ones
// included, as Windows announces each new window to a watcher (out of
// context, so through this thread's messages): the class of each.
class WindowCreationWatch {
public:
    WindowCreationWatch() {
        current_ = this;
        hook_ = ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, Created, 0, 0,
                                  WINEVENT_OUTOFCONTEXT);
    }
    ~WindowCreationWatch() {
        if (hook_) ::UnhookWinEvent(hook_);
        current_ = nullptr;
    }
    bool active() const { return hook_ != nullptr; }

    // Runs Setup.exe of the package to its end, collecting its windows.
    DWORD run(const Package& pkg, const std::wstring& arguments) {
        e2e::RunningSetup setup(pkg.path(L"Setup.exe"), arguments, pkg.folder(), pkg.tempFolder());
        processId_ = setup.processId();
        seen_.clear();
        windows_.clear();
        const DWORD start = ::GetTickCount();
        while (!setup.exited() && ::GetTickCount() - start < 60000) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            Pump();
        }
        const DWORD code = setup.waitForExit(std::chrono::seconds(5));
        // Announcements still queued when the process ended.
        Pump();
        return code;
    }
    const std::vector<std::wstring>& windows() const { return windows_; }

private:
    static void CALLBACK Created(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
        if (current_ == nullptr || object != OBJID_WINDOW || window == nullptr) return;
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        if (processId != current_->processId_ || !current_->seen_.insert(window).second) return;
        if (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return;
        // COM's own hidden window of a single-threaded apartment (made by
        // CoInitialize for the shortcut and account look-ups) is Windows',
        // not the program's; it comes and goes with each use, so one gone
        // before its announcement arrived cannot be told from it.  A form
        // lives far longer.
        wchar_t name[256];
        if (::GetClassNameW(window, name, 256) == 0 || std::wstring(name) == L"OleMainThreadWndClass") return;
        current_->windows_.push_back(name);
    }
    static void Pump() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }

    static inline WindowCreationWatch* current_ = nullptr;
    HWINEVENTHOOK hook_ = nullptr;
    DWORD processId_ = 0;
    std::set<HWND> seen_;
    std::vector<std::wstring> windows_;
};

// A silent installation and a silent patch build no form at all, not even
// an unseen one: the watch sees no window of theirs.  A passive run makes
// one form, its progress notice (beside Windows' own input-method window).
TEST(SilentRuns, UnattendedRunsCreateNoFormOfTheirOwn) {
    WindowCreationWatch watch;
    ASSERT_TRUE(watch.active());
    // Names of their own in each run: Wine's process numbers repeat.
    const std::wstring name = L"Windowless Probe " + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount() % 100000);
    Package app(L"windowless");
    app.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                        L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    const std::wstring folder = app.path(L"installed");
    ASSERT_EQ(watch.run(app, L"/SILENT /NOAUTORUN /D=\"" + folder + L"\""), 0u);
    EXPECT_TRUE(e2e::PathExists(folder + L"\\app.exe"));
    EXPECT_TRUE(watch.windows().empty()) << testing::PrintToString(watch.windows());

    Package patch(L"windowless-patch");
    patch.writeFile(L"fix.txt", "fix");
    patch.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:" + name + L" Fix\r\nTYPE:PATCH\r\n"
                          L"PATCHTHIS:" + name + L" 1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                          L"\\fix.txt<TO><PROGRAMFOLDER>\\fix.txt\r\n</INSTALL>\r\n");
    ASSERT_EQ(watch.run(patch, L"/SILENT"), 0u);
    EXPECT_TRUE(e2e::PathExists(folder + L"\\fix.txt"));
    EXPECT_TRUE(watch.windows().empty()) << testing::PrintToString(watch.windows());

    Package passive(L"windowless-passive");
    passive.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Passive " + name + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                            L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    ASSERT_EQ(watch.run(passive, L"/PASSIVE /NOAUTORUN /D=\"" + passive.path(L"installed") + L"\""), 0u);
    EXPECT_TRUE(e2e::PathExists(passive.path(L"installed\\app.exe")));
    EXPECT_EQ(std::count(watch.windows().begin(), watch.windows().end(), L"KVXSetupForm"), 1)
        << testing::PrintToString(watch.windows());
}

// A misspelt key is ignored, as always, but the log names it with its line
// so that the package author finds out why a setting had no effect.
TEST(SilentRuns, UnknownKeysAreNamedInTheLog) {
    Package pkg(L"unknown-keys");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Unknown Keys Probe\r\nVERSON:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<MISCELLANEOUS>\r\nRESTOREPONT:1\r\n</MISCELLANEOUS>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + pkg.path(L"installed") + L"\"");
    EXPECT_EQ(r.exitCode, 0u);
    const std::wstring log = e2e::ReadUtf16File(pkg.path(L"installed\\KVXLastInstallLog.txt"));
    for (const wchar_t* line : {L"WARNING: KVXset.dat line 3: unknown key VERSON: in <PROGRAMINFO>",
                                L"WARNING: KVXset.dat line 6: unknown key RESTOREPONT: in <MISCELLANEOUS>"})
        EXPECT_NE(log.find(line), std::wstring::npos) << testing::PrintToString(line);
}

}  // namespace
