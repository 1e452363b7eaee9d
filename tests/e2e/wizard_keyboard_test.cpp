// The wizard and its dialogs with the keyboard alone: Tab reaches every
// control and leaves each one again, Shift+Tab goes back the same way, Esc
// leaves the dialog it is in, and after a question the keyboard is where it
// was.  A locked Next looks locked in every look of the wizard.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;
using e2e::RunningSetup;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// The controls Tab visits from the focused one until it is back there
// (at most `limit` presses); empty when it never comes back.
std::vector<HWND> TabCycle(HWND window, bool backwards, int limit = 12) {
    const HWND start = e2e::FocusedControl(window);
    std::vector<HWND> visited{start};
    for (int i = 0; i < limit; ++i) {
        e2e::PressKey(window, VK_TAB, false, backwards);
        HWND now = e2e::FocusedControl(window);
        if (now == start) return visited;
        if (std::find(visited.begin(), visited.end(), now) != visited.end()) return {};  // caught in a loop
        visited.push_back(now);
    }
    return {};
}

bool Contains(const std::vector<HWND>& controls, HWND control) {
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

HWND VisitedOfClass(const std::vector<HWND>& controls, const std::wstring& className) {
    for (HWND control : controls)
        if (::lstrcmpiW(ClassOf(control).c_str(), className.c_str()) == 0) return control;
    return nullptr;
}

bool WaitHidden(HWND window) {
    for (int i = 0; i < 100 && ::IsWindow(window) && ::IsWindowVisible(window); ++i) ::Sleep(100);
    return !::IsWindow(window) || !::IsWindowVisible(window);
}

void WriteKeysPackage(const Package& pkg, const std::wstring& guiType) {
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Keys Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<GUI>\r\nGUITYPE:" +
                            guiType +
                            L"\r\n</GUI>\r\n<DISCLAIMER>\r\nLicence\r\n</DISCLAIMER>\r\n<INSTALL>\r\n"
                            L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
}

TEST(WizardKeyboard, TheFolderBrowserAndTheCancelQuestionKeepTheKeyboard) {
    Package pkg(L"keys-browse");
    WriteKeysPackage(pkg, L"WIZARD");
    const std::wstring target = pkg.path(L"Keys Probe");
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Keys Probe Install");
    ASSERT_NE(wizard, nullptr);
    ::Sleep(2500);  // the splash fades first
    const HWND next = e2e::FocusedControl(wizard);
    ASSERT_NE(next, nullptr);

    // Esc asks; No (Enter) leaves the keyboard on the control that had it.
    e2e::PressKey(wizard, VK_ESCAPE);
    HWND question = setup.waitForWindow(L"Question", std::chrono::seconds(5));
    ASSERT_NE(question, nullptr);
    e2e::PressKey(question, VK_RETURN);
    ASSERT_TRUE(WaitHidden(question));
    for (int i = 0; i < 100 && ::IsWindow(question); ++i) ::Sleep(100);
    ASSERT_TRUE(e2e::WaitForKeyboard(wizard));
    EXPECT_EQ(e2e::FocusedControl(wizard), next) << "the focus comes back after No";

    e2e::ClickLabel(e2e::WaitForChild(wizard, L"Change"));
    HWND browser = setup.waitForWindow(L"Select Folder");
    ASSERT_NE(browser, nullptr);
    HWND path = e2e::FindChildByClass(browser, L"Edit");
    for (int i = 0; i < 50 && e2e::WindowText(path).empty(); ++i) ::Sleep(100);
    const std::wstring shown = e2e::WindowText(path);
    ASSERT_EQ(e2e::FocusedControl(browser), path);

    // Every control once around, the tree and the path line among them,
    // and Shift+Tab the same way back.
    const std::vector<HWND> forward = TabCycle(browser, false);
    ASSERT_FALSE(forward.empty()) << "Tab never comes back to the path line";
    HWND tree = VisitedOfClass(forward, L"SysTreeView32");
    EXPECT_NE(tree, nullptr) << "Tab reaches the tree";
    EXPECT_NE(VisitedOfClass(forward, L"ComboBox"), nullptr) << "Tab reaches the drive list";
    for (const wchar_t* button : {L"OK", L"Cancel"})
        EXPECT_TRUE(Contains(forward, e2e::FindChildByCaption(browser, button))) << "Tab reaches " << button;
    std::vector<HWND> backward = TabCycle(browser, true);
    ASSERT_EQ(backward.size(), forward.size()) << "Shift+Tab visits the same controls";
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, forward) << "Shift+Tab goes back the way Tab came";
    ASSERT_NE(tree, nullptr);

    // In the tree the arrows choose a folder, which the path line shows;
    // Esc there leaves the browser and the wizard's folder as it was.
    for (int i = 0; i < 12 && e2e::FocusedControl(browser) != tree; ++i) e2e::PressKey(browser, VK_TAB);
    ASSERT_EQ(e2e::FocusedControl(browser), tree);
    e2e::PressKey(browser, VK_UP);
    for (int i = 0; i < 20 && e2e::WindowText(path) == shown; ++i) ::Sleep(100);
    EXPECT_NE(e2e::WindowText(path), shown) << "the path line follows the tree";
    e2e::Screenshot(L"keys-browser-tree");
    e2e::PressKey(browser, VK_ESCAPE);
    EXPECT_TRUE(WaitHidden(browser)) << "Esc in the tree leaves the browser";
    EXPECT_NE(e2e::FindChildByCaption(wizard, target), nullptr) << "the folder is unchanged";
    EXPECT_TRUE(e2e::WaitForKeyboard(wizard)) << "the wizard has the keyboard again";

    e2e::CloseWindow(wizard);
    EXPECT_EQ(setup.waitForExit(), 22u);
}

// Next on the licence screen, in each look of the wizard: disabled while
// "I do not agree" is chosen, enabled and focused once the user agrees.
class LockedNext : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(LockedNext, LooksLockedUntilTheUserAgrees) {
    const std::wstring look = GetParam();
    Package pkg(L"keys-licence-" + look);
    WriteKeysPackage(pkg, look);
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + pkg.path(L"Keys Probe") + L"\"", pkg.folder(),
                       pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Keys Probe Install");
    ASSERT_NE(wizard, nullptr);
    ::Sleep(2500);
    const HWND next = e2e::FocusedControl(wizard);
    ASSERT_NE(next, nullptr);
    e2e::PressKey(wizard, VK_RETURN);
    HWND agree = e2e::WaitForChild(wizard, L"I have read this, understand it, and agree to it");
    HWND disagree = e2e::WaitForChild(wizard, L"I do not agree to this");
    ASSERT_NE(agree, nullptr);
    ASSERT_NE(disagree, nullptr);
    e2e::Settle();
    EXPECT_FALSE(::IsWindowEnabled(next)) << "locked";
    EXPECT_EQ(e2e::FocusedControl(wizard), disagree);
    e2e::Screenshot(L"keys-licence-locked-" + look);
    e2e::PressKey(wizard, VK_UP);  // the arrows choose within the pair
    EXPECT_EQ(::SendMessageW(agree, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(::IsWindowEnabled(next)) << "unlocked";
    EXPECT_EQ(e2e::FocusedControl(wizard), next) << "the keyboard goes on to Next";
    const wchar_t key = e2e::AccessKey(disagree);
    ASSERT_NE(key, 0);
    e2e::PressKey(wizard, static_cast<WORD>(::VkKeyScanW(static_cast<wchar_t>(std::towlower(key))) & 0xFF), true);
    EXPECT_FALSE(::IsWindowEnabled(next)) << "locked again";
    e2e::CloseWindow(wizard);
    EXPECT_EQ(setup.waitForExit(), 22u);
}

INSTANTIATE_TEST_SUITE_P(WizardKeyboard, LockedNext, ::testing::Values(L"WIZARD1", L"WIZARD2", L"WIZARD3"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& param) {
                             std::string name;
                             for (const wchar_t* c = param.param; *c; ++c) name += static_cast<char>(*c);
                             return name;
                         });

}  // namespace
