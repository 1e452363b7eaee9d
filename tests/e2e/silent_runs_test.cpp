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

TEST(SilentRuns, DefinitionFaultsAreReportedWithoutAWindow) {
    struct Case {
        const wchar_t* name;
        const wchar_t* programInfo;
        const wchar_t* prerequisites;
        const wchar_t* registry;
        DWORD exitCode;
        const wchar_t* reported;
    } cases[] = {
        // The faulty statement is left out; the installation goes on.
        {L"setkeyvalue", L"", L"", L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\KvxSilentFault<VALUE>NoData\r\n", 0,
         L"does not have a <VALUE> statement"},
        {L"bypass", L"", L"BYPASSADMINCHECK:1\r\nALLOWNONADMIN:1\r\n", L"", 2, L"BYPASSADMINCHECK:1"},
        // Numbers too large for the setting.
        {L"uninstallsupport", L"UNINSTALLSUPPORT:40000\r\n", L"", L"", 2, L"missing some of the values"},
        {L"upgradefoldermode", L"UPGRADEFOLDERMODE:32768\r\n", L"", L"", 2, L"missing some of the values"},
    };
    for (const Case& c : cases) {
        Package pkg(std::wstring(L"silentfault-") + c.name);
        pkg.writeDefinition(std::wstring(L"<PROGRAMINFO>\r\nNAME:Silent Fault ") + c.name + L"\r\n" + c.programInfo +
                            L"</PROGRAMINFO>\r\n"
                            L"<PREREQUISITES>\r\n" + c.prerequisites + L"</PREREQUISITES>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
                            L"<REGISTRY>\r\n" + c.registry + L"</REGISTRY>\r\n");
        const e2e::RunResult r = pkg.run(L"/SILENT", std::chrono::seconds(30));
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value()) << c.name;
        std::wstring text;
        for (const std::wstring& line : *report) text += line + L"\n";
        EXPECT_NE(text.find(c.reported), std::wstring::npos) << c.name << ": " << testing::PrintToString(text);
    }
}

// An item allowed to fail lets the installation go on, but a run with files
// of the package missing does not end as "installed".
TEST(SilentRuns, FilesLeftOutAreNeverReportedAsInstalled) {
    Package pkg(L"files-left-out");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Left Out Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                        L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                        L"ERRORGENERATE:0\r\n\\missing.bin<TO><PROGRAMFOLDER>\\missing.bin\r\n</INSTALL>\r\n");
    const e2e::RunResult r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 39u);
    const auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->front().find(L"Installed, but 1 of the package's files could not be installed"),
              std::wstring::npos)
        << testing::PrintToString(report->front());
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"installed\\app.exe"))) << "the installation itself stays";
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"installed\\KVXun.dat")));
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
