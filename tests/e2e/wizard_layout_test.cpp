// The wizard's layout in every language and at larger screen settings (125,
// 150 and 200 per cent), in the picture-button and the text-button looks, with
// a product name of 60 characters: on each screen every visible label,
// button and check box has the room its text needs, measured with its own
// font, no two controls cover each other, every wrapped label breaks its
// lines where its script allows (Korean words whole), and every button and
// box has an access key of its own on its screen.  Each screen is also saved as
// a picture (layout-<language>-<dpi>-<screen>) for a look by eye.
#include <windows.h>
#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/layout_checks.h"
#include "fixture/package.h"

namespace {

using e2e::Box;
using e2e::Narrow;
using e2e::Package;
using e2e::RunningSetup;

constexpr wchar_t kProduct[] = L"Northwind Archive Scanner and Document Vault for Workgroups";  // 60 characters

// The letter after the single "&" of a caption, upper case; 0 without one.
wchar_t AccessKeyOf(const std::wstring& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(text[i + 1]));
        ++i;
    }
    return 0;
}

// Every button, box and option of the screen has an access key, and no two
// have the same one.
void ExpectAccessKeys(const std::vector<Box>& boxes, const std::wstring& where) {
    std::map<wchar_t, std::wstring> taken;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        if (_wcsicmp(box.kind.c_str(), L"Button") != 0 || box.text.empty()) continue;
        const wchar_t key = AccessKeyOf(box.text);
        EXPECT_NE(key, 0) << Narrow(where + L": no access key: " + e2e::Describe(box));
        if (key == 0) continue;
        const auto [other, fresh] = taken.emplace(key, box.text);
        EXPECT_TRUE(fresh) << Narrow(where + L": the same key as \"" + other->second + L"\": " + e2e::Describe(box));
    }
}

// The button Enter presses on the current screen.
HWND DefaultButton(HWND wizard) {
    const auto id = ::SendMessageW(wizard, DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID ? ::GetDlgItem(wizard, LOWORD(id)) : nullptr;
}

// The first of a group of option buttons (the licence's "I agree").
HWND FirstOption(HWND wizard) {
    for (HWND child = ::GetWindow(wizard, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        if (::IsWindowVisible(child) && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && (style & WS_GROUP)) return child;
    }
    return nullptr;
}

// Whether the screen shows a check box (the finish screen's offers).
bool ShowsCheckBox(HWND wizard) {
    for (HWND child = ::GetWindow(wizard, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        if (::IsWindowVisible(child) && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX) return true;
    }
    return false;
}

struct LayoutCase {
    const wchar_t* language;
    int dpi;
    const wchar_t* look = L"WIZARD";  // the picture buttons; WIZARD3 has text buttons
};

std::vector<LayoutCase> LayoutCases() {
    std::vector<LayoutCase> cases;
    for (int dpi : {96, 120, 144, 192})
        for (const wchar_t* language : {L"ENGLISH", L"CHINESE (SIMPLIFIED)", L"CHINESE (TRADITIONAL)", L"DUTCH",
                                        L"FRENCH", L"GERMAN", L"ITALIAN", L"JAPANESE", L"KOREAN", L"PORTUGUESE",
                                        L"RUSSIAN", L"SPANISH"})
            cases.push_back({language, dpi});
    for (const wchar_t* language : {L"ENGLISH", L"RUSSIAN", L"CHINESE (TRADITIONAL)"})
        cases.push_back({language, 96, L"WIZARD3"});
    cases.push_back({L"GERMAN", 144, L"WIZARD3"});
    return cases;
}

// "CHINESE_SIMPLIFIED_-96": the case's name in pictures and in the test's own.
std::wstring Tag(const LayoutCase& c) {
    std::wstring tag = c.language;
    for (wchar_t& ch : tag)
        if (ch == L' ' || ch == L'(' || ch == L')') ch = L'_';
    return tag + L"-" + std::to_wstring(c.dpi) + (std::wstring(c.look) == L"WIZARD" ? L"" : L"-" + std::wstring(c.look));
}

// One language and screen setting a case: each walks the whole wizard, so
// the cases run side by side in the suite's lanes, each within its own time.
class EveryScreen : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(EveryScreen, FitsItsTextInThisLanguageAndScreenSetting) {
    const LayoutCase& c = GetParam();
    const std::wstring tag = Tag(c);
    const e2e::ChineseAndKoreanFonts fonts;
    Package pkg(L"layout-" + tag);
    const std::wstring held = pkg.path(L"wait_probe.exe"), started = pkg.path(L"started.txt"),
                       release = pkg.path(L"release.txt");
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\wait_probe.exe").c_str(), held.c_str(), FALSE));
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeFile(L"readme.txt", "read me");
    pkg.writeDefinition(std::wstring(L"<PROGRAMINFO>\r\nNAME:") + kProduct +
                            L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<GUI>\r\nGUITYPE:" + c.look + L"\r\nDESKTOPCHECKVISIBLE:1\r\n"
                            L"</GUI>\r\n<DISCLAIMER>\r\nLicence\r\n\r\nUse it anywhere.\r\n</DISCLAIMER>\r\n"
                            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                            L"\\readme.txt<TO><PROGRAMFOLDER>\\readme.txt\r\n</INSTALL>\r\n"
                            L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>Layout Probe\r\n</LINKS>\r\n"
                            L"<MISCELLANEOUS>\r\nFILETYPEASSOCIATE:.lpx<WITH><PROGRAMFOLDER>\\app.exe\r\n"
                            L"OPENPROGRAM:<PROGRAMFOLDER>\\app.exe\r\nOPENREADME:<PROGRAMFOLDER>\\readme.txt\r\n"
                            L"</MISCELLANEOUS>\r\n<RUNPROGRAMS>\r\n" +
                            held + L" \"" + started + L"\" \"" + release + L"\"\r\n</RUNPROGRAMS>\r\n",
                        true);
    e2e::ScreenDpi dpi(static_cast<DWORD>(c.dpi));
    RunningSetup setup(pkg.path(L"Setup.exe"),
                       L"\"/LANGFORCE:" + std::wstring(c.language) + L"\" /D=\"" + pkg.path(L"installed") + L"\"",
                       pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Northwind");
    ASSERT_NE(wizard, nullptr);
    e2e::LayoutProbe probe(setup.processId());
    const auto look = [&](const wchar_t* screen) {
        e2e::Settle();
        e2e::Screenshot(L"layout-" + tag + L"-" + screen);
        const std::vector<Box> boxes = probe.Measure(wizard);
        e2e::ExpectFits(boxes, tag + L" " + screen);
        ExpectAccessKeys(boxes, tag + L" " + screen);
        e2e::ExpectAir(boxes, tag + L" " + screen);
        e2e::ExpectOwnLineBreaks(boxes, tag + L" " + screen);
    };
    look(L"1-folder");
    e2e::Click(DefaultButton(wizard));
    e2e::Settle();
    e2e::Click(FirstOption(wizard));
    look(L"2-licence");
    e2e::Click(DefaultButton(wizard));
    look(L"3-settings");
    e2e::Click(DefaultButton(wizard));
    for (int i = 0; i < 300 && !e2e::PathExists(started); ++i) ::Sleep(100);
    look(L"4-installing");
    pkg.writeFile(L"release.txt", "");
    for (int i = 0; i < 300 && e2e::PathExists(started); ++i) ::Sleep(100);
    for (int i = 0; i < 300 && !ShowsCheckBox(wizard); ++i) ::Sleep(100);
    look(L"5-finish");
    e2e::CloseWindow(wizard);
    setup.waitForExit();
}

INSTANTIATE_TEST_SUITE_P(WizardLayout, EveryScreen, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             std::string name;
                             for (wchar_t ch : Tag(param.param))
                                 if ((ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9')) name += static_cast<char>(ch);
                             return name;
                         });

}  // namespace
