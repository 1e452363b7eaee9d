// Programs in the way: a program built by the tests runs from the file a
// package replaces and holds it.  Depending on PROCESSCLOSEMODE the setup
// asks (the wizard), closes it without asking (passive and silent runs) or
// leaves it and replaces the file at the next restart.  Wine's Restart
// Manager finds nothing, so the process-list method does the work here.
#include <windows.h>
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/responsiveness.h"
#include "fixture/upgrade_support.h"

namespace {

using e2e::Package;

// The probe copied to `path` and started there; ended by the test at the
// latest, whatever the setup did to it.
class HoldingProgram {
public:
    HoldingProgram(const std::wstring& path, bool refuse) : started_(path + L".started") {
        copied_ = ::CopyFileW((e2e::TestProgramFolder() + L"\\holder_probe.exe").c_str(), path.c_str(), FALSE) != 0;
        std::wstring line = L"\"" + path + L"\" \"" + started_ + L"\"" + (refuse ? L" refuse" : L"");
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!copied_ || !::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &si, &pi))
            return;
        ::CloseHandle(pi.hThread);
        // The test keeps its own handle, opened before the program takes
        // the right to end it away.
        process_ = pi.hProcess;
        for (int i = 0; i < 200 && !e2e::PathExists(started_); ++i) ::Sleep(50);
    }
    ~HoldingProgram() {
        if (process_ == nullptr) return;
        ::TerminateProcess(process_, 0);
        ::WaitForSingleObject(process_, 5000);
        ::CloseHandle(process_);
    }
    bool holding() const { return process_ != nullptr && e2e::PathExists(started_); }
    bool running() const { return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

private:
    std::wstring started_;
    bool copied_ = false;
    HANDLE process_ = nullptr;
};

// A package replacing app.exe in a folder named after the product (so that
// overwriting there is allowed), where the old app.exe runs.
struct ConflictPackage {
    ConflictPackage(const std::wstring& name, const std::wstring& settings) : pkg(name) {
        target = pkg.path(L"Close Probe");
        ::CreateDirectoryW(target.c_str(), nullptr);
        pkg.writeFile(L"app.exe", "new application");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Close Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\n" +
                                settings + L"</MISCELLANEOUS>\r\n<INSTALL>\r\n"
                                           L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                            true);
    }
    std::wstring app() const { return target + L"\\app.exe"; }
    std::wstring log() const {
        std::wstring kept = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
        return kept.empty() ? e2e::ReadUtf16File(pkg.tempFolder() + L"\\Install Log-CloseProbe.txt") : kept;
    }
    e2e::RunResult runSilent() const { return pkg.run(L"/SILENT /NORESTART /D=\"" + target + L"\""); }
    Package pkg;
    std::wstring target;
};

using e2e::Contains;

// Next on the wizard's first screen, then the question that names the
// programs in the way; null when either did not come.
HWND InstallUntilTheQuestion(const e2e::RunningSetup& setup, HWND& wizard) {
    wizard = setup.waitForWindow(L"Close Probe Install");
    if (!wizard) return nullptr;
    e2e::Click(e2e::WaitForChild(wizard, L"Next >"));
    return setup.waitForWindow(L"Question", std::chrono::seconds(60));
}

TEST(ClosePrograms, WizardNamesTheProgramAndClosesItOnYes) {
    ConflictPackage p(L"close-wizard", L"");
    HoldingProgram holder(p.app(), false);
    ASSERT_TRUE(holder.holding());
    e2e::RunningSetup setup(p.pkg.path(L"Setup.exe"), L"/D=\"" + p.target + L"\"", p.pkg.folder(),
                            p.pkg.tempFolder());
    HWND wizard = nullptr;
    HWND question = InstallUntilTheQuestion(setup, wizard);
    ASSERT_NE(question, nullptr) << p.log();
    HWND list = e2e::FindChildByClass(question, L"Edit");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(e2e::WindowText(list), p.app() + L"\r\n");
    e2e::Settle();
    e2e::Screenshot(L"close-programs-question");
    EXPECT_TRUE(holder.running()) << "nothing is closed before the user answers";
    e2e::Click(e2e::WaitForChild(question, L"Yes"));
    // Windows lets go of an ended program's files a few seconds later; the
    // wizard answers all the while it waits for that.
    const e2e::WindowWatch watch = e2e::WatchWindow(
        wizard, [&] { return e2e::FindChildByCaption(wizard, L"OK") != nullptr || setup.exited(); },
        [&] { return !holder.running(); }, 3000);
    EXPECT_GE(watch.answersDuring(), 5) << "the window answered while the setup waited";
    for (const e2e::WindowLook& look : watch.looks) {
        if (look.during) {
            EXPECT_TRUE(look.answered) << "no answer in 3 s, " << look.atMs << " ms into the watch";
        }
    }
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr) << p.log();
    e2e::Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u) << p.log();
    EXPECT_FALSE(holder.running());
    EXPECT_EQ(e2e::ReadFileBytes(p.app()), "new application");
    EXPECT_EQ(e2e::PendingFileRenames().find(p.app()), std::wstring::npos);
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Interferring Process: " + p.app())) << log;
    EXPECT_TRUE(Contains(log, L" - Processes killed successfully - now continuing")) << log;
}

// "No", by its access key: the program keeps running and the new file
// waits for the next start of Windows.
TEST(ClosePrograms, WizardLeavesTheProgramAloneOnNo) {
    ConflictPackage p(L"close-wizard-no", L"");
    HoldingProgram holder(p.app(), false);
    ASSERT_TRUE(holder.holding());
    e2e::RunningSetup setup(p.pkg.path(L"Setup.exe"), L"/D=\"" + p.target + L"\"", p.pkg.folder(),
                            p.pkg.tempFolder());
    HWND wizard = nullptr;
    HWND question = InstallUntilTheQuestion(setup, wizard);
    ASSERT_NE(question, nullptr) << p.log();
    HWND no = e2e::WaitForChild(question, L"No");
    ASSERT_NE(no, nullptr);
    const wchar_t key = e2e::AccessKey(no);
    ASSERT_NE(key, 0);
    e2e::Settle();
    e2e::PressKey(question, static_cast<WORD>(::VkKeyScanW(static_cast<wchar_t>(std::towlower(key))) & 0xFF), true);
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr) << p.log();
    EXPECT_TRUE(holder.running()) << "the program the user kept is still running";
    // The restart the file needs is the user's to choose: not now.
    if (HWND later = e2e::FindChildByCaption(wizard, L"Do not restart now - I will restart later"))
        e2e::SetCheck(later, true);
    e2e::Click(ok);
    const DWORD code = setup.waitForExit();
    EXPECT_TRUE(code == 0u || code == 3010u) << code << p.log();
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - User doesn't want them to end, so we'll leave the processes alone")) << log;
    EXPECT_NE(e2e::PendingFileRenames().find(p.app()), std::wstring::npos) << "replaced when Windows starts again";
}

// Unattended runs: what each mode does with the program in the way.
struct SilentCase {
    const wchar_t* name;
    const wchar_t* settings;
    bool refuses;
    DWORD exitCode;
    bool closed;          // the program was ended
    const wchar_t* logs;  // a line the log must hold
};

class SilentClose : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentClose, ClosesOrLeavesTheProgramAsTheModeSays) {
    const SilentCase& c = GetParam();
    ConflictPackage p(std::wstring(L"close-") + c.name, c.settings);
    HoldingProgram holder(p.app(), c.refuses);
    ASSERT_TRUE(holder.holding());
    const auto r = p.runSilent();
    EXPECT_EQ(r.exitCode, c.exitCode) << p.log();
    EXPECT_EQ(!holder.running(), c.closed);
    if (c.closed) EXPECT_EQ(e2e::ReadFileBytes(p.app()), "new application");
    else EXPECT_NE(e2e::ReadFileBytes(p.app()), "new application");
    const bool staged = e2e::PendingFileRenames().find(p.app()) != std::wstring::npos;
    EXPECT_EQ(staged, !c.closed);
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Interferring Process: " + p.app())) << log;
    EXPECT_TRUE(Contains(log, c.logs)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SilentClose,
    testing::Values(
        SilentCase{L"mode1", L"", false, 0, true, L" - Processes killed successfully - now continuing"},
        SilentCase{L"mode3", L"PROCESSCLOSEMODE:3\r\n", false, 0, true,
                   L" - User wants them to end or this is a silent install, so we'll kill the processes"},
        SilentCase{L"mode0", L"PROCESSCLOSEMODE:0\r\n", false, 3010, false,
                   L" - WARNING: Due to developer choice, any conflicting processes as listed above will NOT be "
                   L"closed."},
        SilentCase{L"refused", L"", true, 3010, false,
                   L" - Still failed.  Will alert user to close their programs manually, then continue."}),
    [](const testing::TestParamInfo<SilentCase>& param) {
        std::string name;
        for (const wchar_t* c = param.param.name; *c; ++c) name += static_cast<char>(*c);
        return name;
    });

// A pattern item stands for the files below its target folder: the program
// running in a folder the target already has is found and ended, beside a
// folder of the package that the target does not have yet.
struct PatternCase {
    const wchar_t* name;
    const wchar_t* item;
};

class PatternClose : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternClose, EndsTheProgramInAnExistingFolderOfTheTarget) {
    Package pkg(std::wstring(L"close-pattern-") + GetParam().name);
    const std::wstring target = pkg.path(L"Close Probe");
    const std::wstring app = target + L"\\bin\\app.exe";
    ::CreateDirectoryW(target.c_str(), nullptr);
    ::CreateDirectoryW((target + L"\\bin").c_str(), nullptr);
    pkg.writeFile(L"tree\\bin\\app.exe", "new application");
    pkg.writeFile(L"tree\\new\\tool.exe", "new tool");
    pkg.writeDefinition(std::wstring(L"<PROGRAMINFO>\r\nNAME:Close Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                                     L"<INSTALL>\r\n") +
                            GetParam().item + L"\r\n</INSTALL>\r\n",
                        true);
    HoldingProgram holder(app, false);
    ASSERT_TRUE(holder.holding());
    const auto r = pkg.run(L"/SILENT /NORESTART /D=\"" + target + L"\"");
    std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    if (log.empty()) log = e2e::ReadUtf16File(pkg.tempFolder() + L"\\Install Log-CloseProbe.txt");
    EXPECT_EQ(r.exitCode, 0u) << log;
    EXPECT_FALSE(holder.running());
    EXPECT_EQ(e2e::ReadFileBytes(app), "new application");
    EXPECT_TRUE(Contains(log, L" - Interferring Process: " + app)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Items, PatternClose,
    testing::Values(PatternCase{L"recursive", L"\\tree\\*.*<RECURSIVE><TO><PROGRAMFOLDER>"},
                    PatternCase{L"recursiveExe", L"\\tree\\*.exe<RECURSIVE><TO><PROGRAMFOLDER>"},
                    PatternCase{L"folder", L"\\tree\\bin\\*.*<TO><PROGRAMFOLDER>\\bin"}),
    [](const testing::TestParamInfo<PatternCase>& param) {
        std::string name;
        for (const wchar_t* c = param.param.name; *c; ++c) name += static_cast<char>(*c);
        return name;
    });

// A patch cannot be applied beside a program that holds its file: a silent
// patch run whose program refuses to end stops with 7 and says why, and the
// program keeps its file.
TEST(ClosePrograms, ASilentPatchStopsWhenAProgramWillNotEnd) {
    ConflictPackage p(L"close-patch", L"");
    ASSERT_EQ(p.runSilent().exitCode, 0u) << p.log();
    Package patch(L"close-patch-fix");
    patch.writeFile(L"app.exe", "patched application");
    patch.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Close Probe\r\nVERSION:Close Probe Fix\r\nTYPE:PATCH\r\n"
                          L"PATCHTHIS:Close Probe 1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                          L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                          true);
    HoldingProgram holder(p.app(), true);
    ASSERT_TRUE(holder.holding());
    const auto r = patch.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 7u);
    const auto report = patch.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(Contains(report->front(), L"One or more of your open processes needed to be closed for install to be "
                                          L"successful, but couldn't be automatically ended."))
        << testing::PrintToString(report->front());
    EXPECT_TRUE(holder.running());
    EXPECT_NE(e2e::ReadFileBytes(p.app()), "patched application");
}

// A program of the product's folder that the package does not replace is
// closed only when PROCESSCLOSEALL asks for it.
TEST(ClosePrograms, CloseAllTakesEveryProgramOfTheFolder) {
    for (const bool closeAll : {false, true}) {
        ConflictPackage p(closeAll ? L"close-all-on" : L"close-all-off", closeAll ? L"PROCESSCLOSEALL:1\r\n" : L"");
        HoldingProgram other(p.target + L"\\helper.exe", false);
        ASSERT_TRUE(other.holding());
        const auto r = p.runSilent();
        EXPECT_EQ(r.exitCode, 0u) << p.log();
        EXPECT_EQ(other.running(), !closeAll) << p.log();
        const std::wstring log = p.log();
        EXPECT_EQ(Contains(log, L" - Check for any running programs in/under the install folder"), closeAll);
        EXPECT_EQ(Contains(log, L" - Interferring Process: " + p.target + L"\\helper.exe"), closeAll) << log;
    }
}

// A definition of a product of its own name: PROGRAMINFO's further lines,
// MISCELLANEOUS and the files besides app.exe.
std::wstring Definition(const std::wstring& name, const std::wstring& version, const std::wstring& programInfo,
                        const std::wstring& settings, const std::wstring& sections = L"") {
    return L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:" + version + L"\r\n" + programInfo +
           L"</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\n" + settings +
           L"</MISCELLANEOUS>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n" + sections;
}

// An upgrade into the old version's own folder cannot replace a program
// that runs from there: when the user keeps it running, the upgrade stops
// with 7 before anything changed, in every run mode with a message.
TEST(ClosePrograms, KeepingAProgramOfTheFolderStopsAnUpgradeIntoItWith7) {
    const std::wstring name = L"Close Upgrade " + e2e::Unique();
    const std::wstring folder = L"C:\\kvxtests\\close-upgrade-" + e2e::Unique();
    Package v1(L"close-up1");
    v1.writeFile(L"app.exe", "old application");
    v1.writeDefinition(Definition(name, L"1.0", L"TYPE:APPWITHUPGRADE\r\n", L""), true);
    ASSERT_EQ(v1.run(L"/SILENT /NORESTART /D=\"" + folder + L"\"").exitCode, 0u) << e2e::ReadInstallLog(v1);
    e2e::WriteText(folder + L"\\data.txt", "the user's data");
    Package v2(L"close-up2");
    v2.writeFile(L"app.exe", "new application");
    v2.writeDefinition(Definition(name, L"2.0", L"TYPE:APPWITHUPGRADE\r\nUPGRADETHIS:" + name + L" 1.0\r\n", L"",
                                  L"<UPGRADEFILES>\r\n<UPGRADEFOLDER>\\data.txt<TO><PROGRAMFOLDER>\\data.txt\r\n"
                                  L"</UPGRADEFILES>\r\n"),
                       true);
    HoldingProgram holder(folder + L"\\app.exe", false);
    ASSERT_TRUE(holder.holding());

    e2e::RunningSetup setup(v2.path(L"Setup.exe"), L"/D=\"" + folder + L"\"", v2.folder(), v2.tempFolder());
    HWND wizard = setup.waitForWindow(name + L" Install");
    ASSERT_NE(wizard, nullptr);
    HWND question = nullptr;
    // Next through the wizard's screens until the question comes.
    for (int screen = 0; screen < 6 && question == nullptr; ++screen) {
        if (HWND next = e2e::WaitForChild(wizard, L"Next >", std::chrono::seconds(5))) e2e::Click(next);
        question = setup.waitForWindow(L"Question", std::chrono::seconds(10));
    }
    ASSERT_NE(question, nullptr) << e2e::ReadInstallLog(v2);
    e2e::Click(e2e::WaitForChild(question, L"No"));
    HWND notice = setup.waitForWindow(L"Notice", std::chrono::seconds(30));
    ASSERT_NE(notice, nullptr) << e2e::ReadInstallLog(v2);
    HWND text = e2e::FindChildByCaption(
        notice, L"Because of the nature of this upgrade, since you chose not to end the interferring processes, the "
                L"upgrade cannot continue.  You should manually close all open programs and then try again.");
    EXPECT_NE(text, nullptr);
    e2e::Click(e2e::WaitForChild(notice, L"OK"));
    EXPECT_EQ(setup.waitForExit(), 7u) << e2e::ReadInstallLog(v2);

    EXPECT_TRUE(holder.running());
    EXPECT_NE(e2e::ReadFileBytes(folder + L"\\app.exe"), "new application") << "the running program was left alone";
    EXPECT_EQ(e2e::ReadFileBytes(folder + L"\\data.txt"), "the user's data");
    EXPECT_TRUE(e2e::EntryExists(HKEY_LOCAL_MACHINE, name + L" 1.0"));
    EXPECT_FALSE(e2e::EntryExists(HKEY_LOCAL_MACHINE, name + L" 2.0"));
    EXPECT_FALSE(e2e::PathExists(v2.tempFolder() + L"\\KVXUpgradeTemp"));
    const std::wstring log = e2e::ReadInstallLog(v2);
    EXPECT_TRUE(Contains(log, L" - The user doesn't want them to end, but this is an upgrade where the OLD folder and "
                              L"NEW folder are the same and one of the processes is in the folder - cannot continue."))
        << log;
}

// UPDATECLOSEPROCESS: names a program that a patch or an upgrade ends even
// though it holds none of their files (an updater, a tray helper); a full
// installation leaves it alone.
TEST(ClosePrograms, UpdateCloseProcessEndsTheNamedProgramOfAPatchOrAnUpgrade) {
    enum class Kind { Patch, Upgrade, Install };
    const struct {
        const char* name;
        Kind kind;
        const wchar_t* settings;
        bool closed;
    } cases[] = {
        {"patch, no Restart Manager", Kind::Patch, L"PROCESSCLOSEMODE:3\r\n", true},
        {"upgrade, every program", Kind::Upgrade, L"PROCESSCLOSEALL:1\r\n", true},
        {"full installation", Kind::Install, L"PROCESSCLOSEMODE:3\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring name = L"Close Named " + e2e::Unique() + L" " + std::to_wstring(static_cast<int>(c.kind));
        const std::wstring folder = L"C:\\kvxtests\\close-named-" + e2e::Unique() + std::to_wstring(static_cast<int>(c.kind));
        const std::wstring helperName = L"kvxhelper" + std::to_wstring(static_cast<int>(c.kind)) + L".exe";
        const std::wstring settings = std::wstring(c.settings) + L"UPDATECLOSEPROCESS:" + helperName + L"\r\n";
        Package first(L"close-named1");
        first.writeFile(L"app.exe", "old application");
        first.writeDefinition(Definition(name, L"1.0", L"TYPE:APPWITHUPGRADE\r\n", L""), true);
        if (c.kind != Kind::Install) {
            ASSERT_EQ(first.run(L"/SILENT /NORESTART /D=\"" + folder + L"\"").exitCode, 0u) << e2e::ReadInstallLog(first);
        }
        Package second(L"close-named2");
        second.writeFile(L"app.exe", "new application");
        switch (c.kind) {
        case Kind::Patch:
            second.writeDefinition(Definition(name, name + L" Fix", L"TYPE:PATCH\r\nPATCHTHIS:" + name + L" 1.0\r\n",
                                              settings),
                                   true);
            break;
        case Kind::Upgrade:
            second.writeDefinition(
                Definition(name, L"2.0", L"TYPE:APPWITHUPGRADE\r\nUPGRADETHIS:" + name + L" 1.0\r\n", settings), true);
            break;
        case Kind::Install:
            second.writeDefinition(Definition(name, L"2.0", L"", settings), true);
            break;
        }
        // Outside the program folder, holding none of the package's files.
        ::CreateDirectoryW(L"C:\\kvxtests", nullptr);
        const std::wstring helper = L"C:\\kvxtests\\" + helperName;
        HoldingProgram holder(helper, false);
        ASSERT_TRUE(holder.holding());
        const auto r = second.run(L"/SILENT /NORESTART /D=\"" + folder + L"\"");
        EXPECT_EQ(r.exitCode, 0u) << e2e::ReadInstallLog(second);
        EXPECT_EQ(holder.running(), !c.closed);
        EXPECT_EQ(e2e::ReadFileBytes(folder + L"\\app.exe"), "new application");
        const std::wstring log = e2e::ReadInstallLog(second);
        EXPECT_EQ(Contains(log, L" - Now checking for any instances of: " + helperName), c.closed) << log;
        EXPECT_EQ(Contains(log, L" - Interferring Process: " + helper), c.closed) << log;
    }
}

}  // namespace
