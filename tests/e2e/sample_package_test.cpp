// The sample package that ships with the product, installed the two ways its
// users meet it: through the wizard, driven as a person drives it, and
// silently; each installation is then removed through its Add/Remove
// Programs entry and must leave nothing behind.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "base/text.h"
#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Click;
using e2e::Package;
using e2e::RunningSetup;
using e2e::Screenshot;
using e2e::WaitForChild;

constexpr wchar_t kArpKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hello Sample 1.0";
constexpr wchar_t kProductKey[] = L"SOFTWARE\\Hello Sample";
constexpr wchar_t kSettingsKey[] = L"Software\\Hello Sample\\Settings";

std::wstring DesktopShortcut() { return e2e::EnvironmentValue(L"USERPROFILE") + L"\\Desktop\\Hello Sample.lnk"; }
// The user's settings, which the sample keeps when it is removed.
std::wstring SettingsFile() { return e2e::EnvironmentValue(L"APPDATA") + L"\\Hello Sample\\settings.ini"; }
std::wstring ProgramGroup() {
    return e2e::EnvironmentValue(L"APPDATA") + L"\\Microsoft\\Windows\\Start Menu\\Programs\\Hello Sample";
}

// The sample as its author builds it: definition and files beside Setup.exe,
// with the application program built with the product.
void LayOutSample(const Package& pkg) {
    e2e::CopyTree(e2e::SamplePackageDir(), pkg.folder());
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\HelloApp.exe").c_str(), pkg.path(L"files\\HelloApp.exe").c_str(),
                            FALSE));
}

const std::vector<std::wstring> kInstalledFiles{L"HelloApp.exe", L"readme.txt", L"welcome.hlo", L"Journal\\journal.txt", L"docs\\guide.txt",
                                                L"docs\\notes.txt", L"docs\\more\\extra.md",
                                                L"Uninstall-HelloSample.exe", L"KVXun.dat"};

void ExpectInstalled(const std::wstring& folder, bool desktopShortcut) {
    for (const std::wstring& file : kInstalledFiles)
        EXPECT_TRUE(e2e::PathExists(folder + L"\\" + file)) << testing::PrintToString(file);
    EXPECT_TRUE(e2e::PathExists(SettingsFile()));
    EXPECT_EQ(e2e::PathExists(DesktopShortcut()), desktopShortcut);
    for (const wchar_t* link : {L"\\Hello Sample.lnk", L"\\Readme.lnk", L"\\Hello Sample on the Web.url"})
        EXPECT_TRUE(e2e::PathExists(ProgramGroup() + link)) << testing::PrintToString(std::wstring(link));
    const auto installFolder = e2e::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, L"InstallFolder", false);
    ASSERT_TRUE(installFolder.has_value());
    EXPECT_TRUE(base::EqualsNoCase(*installFolder, folder)) << testing::PrintToString(*installFolder);
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kProductKey, L"View", true), L"64-bit");
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kSettingsKey, L"Runs", false), 0u);
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kSettingsKey, L"Share", false), L"50%");
    EXPECT_TRUE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"UninstallString", false).has_value());
    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, L".hlo", L"", false), L"hlofile");
    const auto open = e2e::ReadRegString(HKEY_CLASSES_ROOT, L"hlofile\\shell\\open\\command", L"", false);
    EXPECT_TRUE(open && base::EqualsNoCase(*open, L"\"" + folder + L"\\HelloApp.exe\" \"%1\"")) << testing::PrintToString(open);
    // The task needs the Task Scheduler 2.0 of Windows Vista and later.
    if (e2e::WindowsMajorVersion() >= 6) {
        EXPECT_TRUE(e2e::ScheduledTaskExists(L"\\Hello Sample", L"Weekly Greeting"));
    }
    // The logged-on account, in the package's value and in the entry.
    const auto user = e2e::ReadRegString(HKEY_CURRENT_USER, kSettingsKey, L"Installed for", false);
    ASSERT_TRUE(user.has_value());
    EXPECT_NE(user->find(L'\\'), std::wstring::npos) << testing::PrintToString(*user);
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"KVXSetupInstallLOUser", false), user);
}

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view) {
    HKEY k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
}

// Runs the entry's "UninstallString" with "/AUTO" and checks that the
// installation is gone without a trace.
void UninstallAndExpectNothingLeft(const Package& pkg, const std::wstring& folder) {
    bool found = false;
    const auto r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Hello Sample 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    // The uninstaller's clean-up copy removes its file and the folder; on a
    // busy machine (eight prefixes' worth of tests) that may take a while.
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    for (int i = 0; i < 300 && e2e::PathExists(folder); ++i) ::Sleep(100);
    EXPECT_FALSE(e2e::PathExists(folder)) << "the program folder is gone";
    EXPECT_FALSE(e2e::PathExists(DesktopShortcut()));
    EXPECT_FALSE(e2e::PathExists(ProgramGroup())) << "the program group is gone";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kArpKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L".hlo", 0)) << "the association is gone";
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"hlofile", 0))
        << testing::PrintToString(e2e::ReadUtf16File(pkg.tempFolder() + L"\\KVXUninstallLog.txt"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey, KEY_WOW64_64KEY));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey, 0));
    EXPECT_FALSE(e2e::ScheduledTaskFolderExists(L"\\Hello Sample")) << "the task and its folder are gone";
    EXPECT_TRUE(e2e::PathExists(SettingsFile())) << "the kept settings file stays";
    ::DeleteFileW(SettingsFile().c_str());
    ::RemoveDirectoryW((e2e::EnvironmentValue(L"APPDATA") + L"\\Hello Sample").c_str());
}

using e2e::Settle;

// The visible owner-drawn control that covers the middle of the hidden
// system progress control: the classic bar painted in its place.
HWND ClassicBarOver(HWND wizard, HWND themed) {
    RECT rect;
    ::GetWindowRect(themed, &rect);
    POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ScreenToClient(wizard, &middle);
    HWND at = ::ChildWindowFromPointEx(wizard, middle, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    wchar_t name[16] = {};
    if (at == nullptr || at == wizard || !::GetClassNameW(at, name, 16) || _wcsicmp(name, L"Static") != 0)
        return nullptr;
    return (::GetWindowLongW(at, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW ? at : nullptr;
}

TEST(SamplePackage, WizardInstallsAsAPersonWouldAndTheUninstallerRemovesIt) {
    Package pkg(L"sample-wizard");
    LayOutSample(pkg);
    const std::wstring chosen = pkg.folder() + L"\\chosen\\Hello Sample";
    RunningSetup setup(pkg.path(L"Setup.exe"), L"", pkg.folder(), pkg.tempFolder());

    HWND splash = setup.waitForWindow(L"");
    ASSERT_NE(splash, nullptr);
    Screenshot(L"sample-0-splash");
    HWND wizard = setup.waitForWindow(L"Hello Sample Install");
    ASSERT_NE(wizard, nullptr);
    for (int i = 0; i < 50 && ::IsWindow(splash) && ::IsWindowVisible(splash) && splash != wizard; ++i) ::Sleep(100);
    EXPECT_TRUE(splash == wizard || !::IsWindowVisible(splash)) << "the splash has faded";
    Settle();
    Screenshot(L"sample-1-folder");
    // A 32-bit program's Program Files: "Program Files (x86)" on 64-bit Windows.
    const std::wstring programFiles = e2e::EnvironmentValue(L"ProgramFiles");
    EXPECT_EQ(programFiles, e2e::WindowsIs64Bit() ? L"C:\\Program Files (x86)" : L"C:\\Program Files");
    EXPECT_NE(e2e::FindChildByCaption(wizard, programFiles + L"\\Hello Sample 1.0"), nullptr)
        << "the first screen shows the default folder";

    ASSERT_TRUE(e2e::ChooseFolderThroughChange(setup, wizard, chosen, L"sample").has_value());

    HWND desktop = WaitForChild(wizard, L"Place shortcut on Desktop");
    ASSERT_NE(desktop, nullptr);
    e2e::SetCheck(desktop, false);
    Settle();
    Click(WaitForChild(wizard, L"Next"));

    HWND agree = WaitForChild(wizard, L"I have read this, understand it, and agree to it");
    ASSERT_NE(agree, nullptr);
    Settle();
    Screenshot(L"sample-4-licence");
    Click(agree);
    Settle();
    Click(WaitForChild(wizard, L"Next"));
    // The document type the sample associates is offered, ticked.
    HWND hlo = WaitForChild(wizard, L".hlo");
    ASSERT_NE(hlo, nullptr);
    EXPECT_EQ(::SendMessageW(hlo, BM_GETCHECK, 0, 0), BST_CHECKED);
    Settle();
    Screenshot(L"sample-4b-settings");
    Click(WaitForChild(wizard, L"Next"));
    // Before Windows Vista there are no themed bars: the program paints its
    // own classic bar where the system's progress control would be.
    const bool classic = e2e::WindowsMajorVersion() < 6;
    HWND themed = nullptr;
    for (int i = 0; i < 100 && themed == nullptr; ++i, ::Sleep(50))
        themed = ::FindWindowExW(wizard, nullptr, PROGRESS_CLASSW, nullptr);
    ASSERT_NE(themed, nullptr);
    HWND shown = nullptr;
    for (int i = 0; i < 100 && shown == nullptr; ++i, ::Sleep(50))
        shown = classic ? ClassicBarOver(wizard, themed) : ::IsWindowVisible(themed) ? themed : nullptr;
    ASSERT_NE(shown, nullptr) << "the installing screen shows the " << (classic ? "classic" : "themed") << " bar";
    Screenshot(L"sample-5-installing");

    HWND ok = WaitForChild(wizard, L"OK");
    ASSERT_NE(ok, nullptr);
    if (classic)
        EXPECT_FALSE(::IsWindowVisible(themed)) << "one bar only";
    else
        EXPECT_GT(::SendMessageW(themed, PBM_GETPOS, 0, 0), 0) << "the bar moved";
    Settle();
    Screenshot(L"sample-6-finish");
    e2e::SetCheck(WaitForChild(wizard, L"Open the Hello Sample program when you click OK"), false);
    e2e::SetCheck(WaitForChild(wizard, L"Open the README file when you click OK"), false);
    Settle();
    Click(ok);
    ASSERT_EQ(setup.waitForExit(), 0u);

    ExpectInstalled(chosen, false);
    UninstallAndExpectNothingLeft(pkg, chosen);
}

// Tabs until the control has the focus; false when a full round did not
// reach it.
bool TabTo(HWND wizard, HWND control) {
    for (int i = 0; i < 25; ++i) {
        if (e2e::FocusedControl(wizard) == control) return true;
        e2e::PressKey(wizard, VK_TAB);
    }
    return e2e::FocusedControl(wizard) == control;
}

void PressAccessKey(HWND window, HWND control) {
    const wchar_t key = e2e::AccessKey(control);
    ASSERT_NE(key, 0) << "no access key in " << testing::PrintToString(e2e::WindowText(control));
    e2e::PressKey(window, static_cast<WORD>(::VkKeyScanW(static_cast<wchar_t>(std::towlower(key))) & 0xFF), true);
}

// The same installation with the keyboard alone: Tab, Space, Enter, Esc and
// the access keys, as someone who does not use a mouse installs.
TEST(SamplePackage, WizardInstallsWithTheKeyboardAlone) {
    Package pkg(L"sample-keys");
    LayOutSample(pkg);
    const std::wstring chosen = pkg.folder() + L"\\keys\\Hello Sample";
    RunningSetup setup(pkg.path(L"Setup.exe"), L"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Hello Sample Install");
    ASSERT_NE(wizard, nullptr);
    ::Sleep(2500);  // the splash fades first
    HWND next = WaitForChild(wizard, L"Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(e2e::FocusedControl(wizard), next) << "the keyboard starts on Next";
    Screenshot(L"keys-1-folder");

    // "Change" is reached with Tab and opened with Space; the browser starts
    // in its path box, where the folder is typed and Enter confirms it.
    HWND change = WaitForChild(wizard, L"Change");
    ASSERT_TRUE(TabTo(wizard, change)) << "Tab reaches the Change link";
    Screenshot(L"keys-2-change-focused");
    e2e::PressKey(wizard, VK_SPACE);
    HWND browser = setup.waitForWindow(L"Select Folder");
    ASSERT_NE(browser, nullptr);
    HWND path = e2e::FindChildByClass(browser, L"Edit");
    for (int i = 0; i < 50 && e2e::WindowText(path).empty(); ++i) ::Sleep(100);
    EXPECT_EQ(e2e::FocusedControl(browser), path) << "the browser starts in its path box";
    e2e::PressKey(browser, VK_TAB);
    EXPECT_NE(e2e::FocusedControl(browser), path) << "Tab leaves the path box";
    e2e::PressKey(browser, VK_TAB, false, true);
    EXPECT_EQ(e2e::FocusedControl(browser), path) << "Shift+Tab comes back";
    e2e::PressKey(browser, VK_END);
    e2e::PressKey(browser, VK_HOME, false, true);
    e2e::TypeKeys(browser, chosen);
    Screenshot(L"keys-3-browser");
    e2e::PressKey(browser, VK_RETURN);
    HWND question = setup.waitForWindow(L"Question");
    ASSERT_NE(question, nullptr) << "Enter in the path box is OK";
    Screenshot(L"keys-4-create-folder-question");
    e2e::PressKey(question, VK_RETURN);  // Yes, the question's Enter button
    for (int i = 0; i < 30 && ::IsWindow(question) && ::IsWindowVisible(question); ++i) ::Sleep(100);
    Settle();
    Screenshot(L"keys-4-folder-chosen");

    // The desktop box is unticked with its access key; Back later keeps it so.
    HWND desktop = WaitForChild(wizard, L"Place shortcut on Desktop");
    ASSERT_NE(desktop, nullptr);
    PressAccessKey(wizard, desktop);
    EXPECT_EQ(::SendMessageW(desktop, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    e2e::PressKey(wizard, VK_RETURN);

    // The licence: Tab goes into the text and out again; Esc asks before it
    // cancels, and Enter answers No.
    HWND licence = nullptr;
    for (int i = 0; i < 50 && !licence; ++i, ::Sleep(100)) {
        HWND box = e2e::FindChildByClass(wizard, L"Edit");
        if (box && ::IsWindowVisible(box)) licence = box;
    }
    ASSERT_NE(licence, nullptr);
    ASSERT_TRUE(TabTo(wizard, licence));
    e2e::PressKey(wizard, VK_TAB);
    EXPECT_NE(e2e::FocusedControl(wizard), licence) << "Tab leaves the licence text";
    ASSERT_TRUE(TabTo(wizard, licence));
    e2e::PressKey(wizard, VK_ESCAPE);
    HWND cancelQuestion = setup.waitForWindow(L"Question", std::chrono::seconds(5));
    ASSERT_NE(cancelQuestion, nullptr) << "Esc asks first";
    EXPECT_NE(WaitForChild(cancelQuestion, L"Do you want to cancel the installation?"), nullptr);
    Screenshot(L"keys-5-cancel-question");
    e2e::PressKey(cancelQuestion, VK_RETURN);
    for (int i = 0; i < 30 && ::IsWindowVisible(cancelQuestion); ++i) ::Sleep(100);
    EXPECT_FALSE(setup.exited()) << "No goes on with the installation";

    // Back and forth: the unticked box stays unticked.
    PressAccessKey(wizard, WaitForChild(wizard, L"Back"));
    desktop = WaitForChild(wizard, L"Place shortcut on Desktop");
    EXPECT_EQ(::SendMessageW(desktop, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "Back keeps the user's choice";
    e2e::PressKey(wizard, VK_RETURN);
    HWND agree = WaitForChild(wizard, L"I have read this, understand it, and agree to it");
    ASSERT_NE(agree, nullptr);
    PressAccessKey(wizard, agree);
    EXPECT_EQ(::SendMessageW(agree, BM_GETCHECK, 0, 0), BST_CHECKED);
    Screenshot(L"keys-6-licence-agreed");
    e2e::PressKey(wizard, VK_RETURN);

    // The document types: the keyboard starts on Next, the offered type ticked.
    HWND hlo = WaitForChild(wizard, L".hlo");
    ASSERT_NE(hlo, nullptr);
    Settle();
    EXPECT_EQ(::SendMessageW(hlo, BM_GETCHECK, 0, 0), BST_CHECKED);
    e2e::PressKey(wizard, VK_RETURN);

    HWND ok = WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    Settle();
    EXPECT_EQ(e2e::FocusedControl(wizard), ok) << "the finish screen's keyboard is on OK";
    for (const wchar_t* offer : {L"Open the Hello Sample program when you click OK", L"Open the README file when you click OK"}) {
        HWND box = WaitForChild(wizard, offer);
        ASSERT_NE(box, nullptr);
        PressAccessKey(wizard, box);
        EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED) << testing::PrintToString(std::wstring(offer));
    }
    Screenshot(L"keys-7-finish");
    e2e::PressKey(wizard, VK_RETURN);
    ASSERT_EQ(setup.waitForExit(), 0u);

    ExpectInstalled(chosen, false);
    UninstallAndExpectNothingLeft(pkg, chosen);
}

TEST(SamplePackage, SilentInstallAndTheUninstallerRemovesIt) {
    Package pkg(L"sample-silent");
    LayOutSample(pkg);
    const std::wstring target = pkg.folder() + L"\\silent\\Hello Sample";
    // "/NOAUTORUN": the sample would start its program at the end otherwise.
    const auto r = pkg.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"");
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty());
    ExpectInstalled(target, true);
    UninstallAndExpectNothingLeft(pkg, target);
}

// The sample's upgrade (samples/upgrade, 1.1) chosen into 1.0's own
// folder: the journal 1.0 installed, which the user wrote in, stays where
// it is (1.0's records are edited so that its removal spares it, and 1.1's
// records take it over); the notes beside 1.1's own files go through the
// temporary area and back.  1.1's removal takes the folder with them.
TEST(SamplePackage, UpgradeIntoTheOldFolderLeavesTheJournalInPlace) {
    Package v1(L"sample-inplace-1");
    LayOutSample(v1);
    const std::wstring folder = v1.folder() + L"\\HelloInPlace";
    ASSERT_EQ(v1.run(L"/SILENT /NOAUTORUN /D=\"" + folder + L"\"").exitCode, 0u);
    const std::wstring journal = folder + L"\\Journal\\journal.txt", notes = folder + L"\\notes.txt";
    for (const std::wstring& path : {journal, notes}) {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, "the user's own", 14, &written, nullptr);
        ::CloseHandle(file);
    }
    Package v2(L"sample-inplace-2");
    LayOutSample(v2);
    ASSERT_TRUE(::CopyFileW((e2e::SamplePackageDir() + L"\\..\\upgrade\\KVXset.dat").c_str(),
                            v2.path(L"KVXset.dat").c_str(), FALSE));
    ASSERT_EQ(v2.run(L"/SILENT /NOAUTORUN /D=\"" + folder + L"\"").exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(journal), "the user's own");
    EXPECT_EQ(e2e::ReadFileBytes(notes), "the user's own");
    EXPECT_FALSE(e2e::EntryExists(HKEY_LOCAL_MACHINE, L"Hello Sample 1.0"));
    EXPECT_TRUE(e2e::EntryExists(HKEY_LOCAL_MACHINE, L"Hello Sample 1.1"));
    // The sample's definition is plain ASCII: so are its log and records.
    const auto text = [](const std::wstring& path) {
        const std::string bytes = e2e::ReadFileBytes(path);
        return std::wstring(bytes.begin(), bytes.end());
    };
    const std::wstring log = text(folder + L"\\KVXLastInstallLog.txt");
    for (const std::wstring& line : {L" - KVXUN Handled Upgrade: " + journal + L"<TO>" + journal,
                                     L" - Temp Method Upgrade: " + notes + L"<TO>" + notes})
        EXPECT_NE(log.find(line), std::wstring::npos) << testing::PrintToString(line) << log;
    const std::wstring records = text(folder + L"\\KVXun.dat");
    for (const std::wstring& path : {journal, notes}) EXPECT_NE(records.find(path + L"\r\n"), std::wstring::npos);

    bool found = false;
    EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, L"Hello Sample 1.1", L"/AUTO", &found).exitCode, 0u);
    EXPECT_TRUE(found);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    for (int i = 0; i < 300 && e2e::PathExists(folder); ++i) ::Sleep(100);
    EXPECT_FALSE(e2e::PathExists(folder)) << "the user's files went with the version that took them over";
    ::DeleteFileW(SettingsFile().c_str());
    ::RemoveDirectoryW((e2e::EnvironmentValue(L"APPDATA") + L"\\Hello Sample").c_str());
}

}  // namespace
