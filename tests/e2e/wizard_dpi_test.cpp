// A change of resolution while the wizard shows (its window moved to a
// screen of another resolution, or the user changed the setting): Windows
// sends WM_DPICHANGED with the new resolution and the window's new
// rectangle.  Wine never sends it, so the test hands it over through the
// layout probe.  Every control keeps its proportions, the fonts are made
// anew for the new resolution, every text still has its room and breaks
// where its script allows, the next screen is laid out at the new
// resolution, and going back to 96 gives back the first layout to the pixel.
#include <windows.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/layout_checks.h"
#include "fixture/package.h"

namespace {

using e2e::Box;
using e2e::Narrow;

struct DpiCase {
    const wchar_t* language;
    int dpi;
};

std::map<int, Box> ById(const std::vector<Box>& boxes) {
    std::map<int, Box> byId;
    for (std::size_t i = 1; i < boxes.size(); ++i) byId[boxes[i].id] = boxes[i];
    return byId;
}

RECT WindowRect(HWND window) {
    RECT rc{};
    ::GetWindowRect(window, &rc);
    return rc;
}

// The button Enter presses on the current screen.
HWND DefaultButton(HWND wizard) {
    const auto id = ::SendMessageW(wizard, DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID ? ::GetDlgItem(wizard, LOWORD(id)) : nullptr;
}

class ResolutionChange : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ResolutionChange, PlacesEveryControlAndFontAnewAndComesBackWhole) {
    const DpiCase& c = GetParam();
    const std::wstring where = std::wstring(c.language) + L" at " + std::to_wstring(c.dpi);
    const e2e::ChineseAndKoreanFonts fonts;
    const e2e::ScreenDpi screen(96);
    e2e::Package pkg(L"wizard-dpi");
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Resolution Probe for Workgroups\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<DISCLAIMER>\r\nLicence\r\n\r\nUse it anywhere.\r\n</DISCLAIMER>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    e2e::RunningSetup setup(pkg.path(L"Setup.exe"),
                            L"\"/LANGFORCE:" + std::wstring(c.language) + L"\" /D=\"" + pkg.path(L"installed") + L"\"",
                            pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Resolution Probe");
    ASSERT_NE(wizard, nullptr);
    e2e::LayoutProbe probe(setup.processId());
    e2e::Settle();
    const std::vector<Box> before = probe.Measure(wizard);
    ASSERT_GT(before.size(), 1u);
    const RECT first = WindowRect(wizard);

    // Windows suggests the window's rectangle at the new resolution.
    RECT larger = first;
    larger.right = first.left + ::MulDiv(first.right - first.left, c.dpi, 96);
    larger.bottom = first.top + ::MulDiv(first.bottom - first.top, c.dpi, 96);
    ASSERT_TRUE(probe.ChangeDpi(wizard, c.dpi, larger));
    e2e::Settle();
    e2e::Screenshot(L"wizard-dpi-" + std::to_wstring(c.dpi) + L"-1-folder");
    const std::vector<Box> after = probe.Measure(wizard);
    const RECT moved = WindowRect(wizard);
    EXPECT_TRUE(::EqualRect(&moved, &larger)) << Narrow(where) << ": the window stands where Windows suggested";
    e2e::ExpectFits(after, where);
    e2e::ExpectAir(after, where);
    e2e::ExpectOwnLineBreaks(after, where);
    const std::map<int, Box> grown = ById(after);
    for (std::size_t i = 1; i < before.size(); ++i) {
        const Box& was = before[i];
        const auto found = grown.find(was.id);
        ASSERT_NE(found, grown.end()) << Narrow(where + L": gone: " + e2e::Describe(was));
        const Box& is = found->second;
        const auto scaled = [&](LONG pixels) { return ::MulDiv(pixels, c.dpi, 96); };
        // Edges in proportion, to the pixel; a wrapped label's bottom
        // follows its lines in the new font.
        const std::string what = Narrow(where + L": " + e2e::Describe(is));
        EXPECT_NEAR(is.rect.left, scaled(was.rect.left), 1) << what;
        EXPECT_NEAR(is.rect.top, scaled(was.rect.top), 1) << what;
        EXPECT_NEAR(is.rect.right, scaled(was.rect.right), 1) << what;
        EXPECT_NEAR(is.rect.bottom, scaled(was.rect.bottom), is.lines > 0 ? is.fontHeight : 1) << what;
        if (was.fontHeight == 0) continue;
        // Fonts made for the new resolution, not the old ones stretched.
        EXPECT_GT(is.fontHeight, was.fontHeight) << what;
        EXPECT_NEAR(is.fontHeight, scaled(was.fontHeight), scaled(was.fontHeight) / 8 + 1) << what;
    }

    // Back at 96: the same pixels, fonts and lines as at the start.
    ASSERT_TRUE(probe.ChangeDpi(wizard, 96, first));
    e2e::Settle();
    const std::vector<Box> back = probe.Measure(wizard);
    ASSERT_EQ(back.size(), before.size()) << Narrow(where);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string what = Narrow(where + L": " + e2e::Describe(before[i]));
        EXPECT_EQ(back[i].id, before[i].id) << what;
        EXPECT_TRUE(::EqualRect(&back[i].rect, &before[i].rect)) << what;
        EXPECT_EQ(back[i].fontHeight, before[i].fontHeight) << what;
        EXPECT_EQ(back[i].text, before[i].text) << what;
    }
    const RECT restored = WindowRect(wizard);
    EXPECT_TRUE(::EqualRect(&restored, &first)) << Narrow(where);

    // The next screen, shown after the change, is laid out at the new
    // resolution from the start.
    ASSERT_TRUE(probe.ChangeDpi(wizard, c.dpi, larger));
    e2e::Click(DefaultButton(wizard));
    e2e::Settle();
    e2e::Screenshot(L"wizard-dpi-" + std::to_wstring(c.dpi) + L"-2-licence");
    const std::vector<Box> licence = probe.Measure(wizard);
    e2e::ExpectFits(licence, where + L" licence");
    e2e::ExpectAir(licence, where + L" licence");
    e2e::ExpectOwnLineBreaks(licence, where + L" licence");
    // Nothing was installed: the run ends with the test.
}

INSTANTIATE_TEST_SUITE_P(WizardDpi, ResolutionChange,
                         ::testing::Values(DpiCase{L"ENGLISH", 144}, DpiCase{L"KOREAN", 192},
                                           DpiCase{L"JAPANESE", 120}),
                         [](const ::testing::TestParamInfo<DpiCase>& param) {
                             std::string name;
                             for (const wchar_t* ch = param.param.language; *ch; ++ch)
                                 if (*ch >= L'A' && *ch <= L'Z') name += static_cast<char>(*ch);
                             return name + std::to_string(param.param.dpi);
                         });

}  // namespace
