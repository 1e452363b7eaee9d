// The wizard's and the notice dialog's layout decisions, and the drawn
// pieces' arithmetic.
#include <gtest/gtest.h>

#include "controls/pixels.h"
#include "controls/progress_bar.h"
#include "controls/twips.h"
#include "ui/notice_rules.h"
#include "ui/wizard_layout.h"

namespace {

// An inch is 1440 twips, so pixels come out as twips × dpi / 1440: 7860 × 96 / 1440 = 524, 786 at
// 144 dpi, and -120 gives -8.
TEST(Twips, ConvertAtTheScreensResolution) {
    EXPECT_EQ(controls::TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(controls::TwipsToPixels(7860, 96), 524);
    EXPECT_EQ(controls::TwipsToPixels(7860, 144), 786);
    EXPECT_EQ(controls::TwipsToPixels(-120, 96), -8);
    // Edges are converted, so neighbours keep their distance.
    const auto a = controls::ToPixels({0, 0, 7, 7}, 96, 96);
    const auto b = controls::ToPixels({7, 0, 7, 7}, 96, 96);
    // Because edges are converted rather than widths, a's right edge lands on b's left edge even
    // though 7 twips are less than half a pixel.
    EXPECT_EQ(a.left + a.width, b.left);
}

TEST(LayoutScale, FollowsTheScreenAndTheSetting) {
    using ui::SettleLayoutScale;
    // The third and fourth fields are the screen's width and height. 800x600 gives 0 whether the
    // first field is 1 or 3, and a first field of 4 at 1280x1024 gives 3 without bold options.
    EXPECT_EQ(SettleLayoutScale({1, 6, 1280, 1024}).scale, 2);
    EXPECT_EQ(SettleLayoutScale({1, 6, 1920, 1200}).scale, 3);
    EXPECT_EQ(SettleLayoutScale({1, 5, 1440, 900}).scale, 3);
    EXPECT_EQ(SettleLayoutScale({1, 6, 800, 600}).scale, 0);
    EXPECT_EQ(SettleLayoutScale({3, 6, 800, 600}).scale, 0);
    const auto four = SettleLayoutScale({4, 6, 1280, 1024});
    EXPECT_EQ(four.scale, 3);
    EXPECT_FALSE(four.boldOptions);
    // No room for three shortcut boxes and a scope box in the compact form.
    const auto crowded = SettleLayoutScale({0, 6, 800, 600, true, true, true, true});
    // Asking for all four boxes at 800x600 raises the scale from 0 to 2. At 640x480 the scale
    // stays 0, and the programs box is hidden instead.
    EXPECT_EQ(crowded.scale, 2);
    const auto tiny = SettleLayoutScale({0, 6, 640, 480, true, true, true, true});
    EXPECT_EQ(tiny.scale, 0);
    EXPECT_TRUE(tiny.hideProgramsBox);
}

TEST(LayoutScale, LanguageAllowanceOfTheTextButtons) {
    // Pinned allowances per language and scale: English 0 at scale 0, German 200 at scale 2 and
    // 400 at scale 3, and an unknown name such as KLINGON 600 at scale 3.
    EXPECT_EQ(ui::UiLangChange(L"ENGLISH", 0), 0);
    EXPECT_EQ(ui::UiLangChange(L"English", 2), 200);
    EXPECT_EQ(ui::UiLangChange(L"GERMAN", 2), 200);
    EXPECT_EQ(ui::UiLangChange(L"GERMAN", 3), 400);
    EXPECT_EQ(ui::UiLangChange(L"JAPANESE", 0), 600);
    EXPECT_EQ(ui::UiLangChange(L"PORTUGESE", 3), 500);
    EXPECT_EQ(ui::UiLangChange(L"KLINGON", 3), 600);
}

TEST(CheckBoxes, StackByTheVisibleBoxes) {
    // Compact, desktop box only: one box moves 200 down.
    auto tops = ui::PlaceCheckBoxes(0, true, L"", false, false, true);
    EXPECT_EQ(tops.desktop, 3120 + 200);
    // Large layout 2 with a scope box: offset 240, then 200 and 300 more.
    tops = ui::PlaceCheckBoxes(2, true, L"ALL", false, false, true);
    EXPECT_EQ(tops.scope, 3280 + 500);
    EXPECT_EQ(tops.desktop, 240 + 3520 + 500);
    // Three boxes in the compact form move up.
    tops = ui::PlaceCheckBoxes(0, true, L"", true, true, true);
    EXPECT_EQ(tops.programs, 3120 - 140);
    EXPECT_EQ(tops.startMenu, 3600 - 140);
    EXPECT_EQ(tops.desktop, 4080 - 140);
    // Layout 3 in another language leaves room for two-line scope boxes.
    tops = ui::PlaceCheckBoxes(3, false, L"USER", false, true, false);
    EXPECT_EQ(tops.scope, 3480 + 200);
    EXPECT_EQ(tops.startMenu, 580 + 3520 + 200);
}

TEST(FolderLabel, LongComponentsAreCut) {
    // The limits pinned for these argument pairs are 52, 56 and 48 characters.
    EXPECT_EQ(ui::FolderLabelLimit(0, 0), 52);
    EXPECT_EQ(ui::FolderLabelLimit(0, 2), 56);
    EXPECT_EQ(ui::FolderLabelLimit(1, 3), 48);
    const std::wstring component(40, L'x');
    const std::wstring path = L"C:\\Program Files\\" + component + L"\\Sub folder\\app";
    // "C:\Program Files\" has 17 characters, plus 40 x's and the 15 of "\Sub folder\app", which
    // makes 72.
    ASSERT_EQ(path.size(), 72u);
    // 20 characters too many: the 40-character component loses them.
    const std::wstring once = ui::ShortenFolderLabel(path, 52);
    // The "..." comes on top of the cut, so the result has 17 + 20 + 3 + 15 = 55 characters, more
    // than the limit of 52.
    EXPECT_EQ(once, L"C:\\Program Files\\" + std::wstring(20, L'x') + L"...\\Sub folder\\app");
    EXPECT_EQ(ui::ShortenFolderLabel(L"C:\\Short", 52), L"C:\\Short");
}

TEST(Titles, LicenceTitleBreaksAfterAShortName) {
    // The break goes after a short name when %1 starts the template and before it when %1 ends it.
    // A 26-character name keeps the title on one line.
    EXPECT_EQ(ui::LicenceTitle(L"%1 License Agreement", L"Probe"), L"Probe\r\nLicense Agreement");
    EXPECT_EQ(ui::LicenceTitle(L"Lizenz: %1", L"Probe"), L"Lizenz: \r\nProbe");
    const std::wstring longName(26, L'n');
    EXPECT_EQ(ui::LicenceTitle(L"%1 License Agreement", longName), longName + L" License Agreement");
    EXPECT_EQ(ui::SettingsTitle(L"Probe", L"Additional Settings"), L"Probe\r\nAdditional Settings");
    // 64 characters still count as short with a first argument of 0, while 53 already count as too
    // long with 1.
    EXPECT_TRUE(ui::TitleIsShort(std::wstring(64, L't'), 0, 2));
    EXPECT_FALSE(ui::TitleIsShort(std::wstring(53, L't'), 1, 2));
}

TEST(Notice, ButtonsAnswersAndTheCloseBox) {
    using ui::ButtonRole;
    // Buttons are listed from the right; a true second argument makes Yes and No trade places.
    auto yesNo = ui::NoticeButtons(4, false);
    EXPECT_EQ(yesNo[0].role, ButtonRole::No);  // rightmost
    EXPECT_EQ(yesNo[1].role, ButtonRole::Yes);
    EXPECT_EQ(ui::CloseBoxButton(yesNo), 0) << "Yes and No only: the close box does nothing";
    auto swapped = ui::NoticeButtons(4, true);
    EXPECT_EQ(swapped[0].role, ButtonRole::Yes);
    EXPECT_EQ(ui::CloseBoxButton(ui::NoticeButtons(1, false)), 2);
    EXPECT_EQ(ui::CloseBoxButton(ui::NoticeButtons(0, false)), 1);
    EXPECT_EQ(ui::CloseBoxButton(ui::NoticeButtons(3, false)), 3);
    // 6 and 7 are the values Windows message boxes return as IDYES and IDNO.
    EXPECT_EQ(ui::AnswerOf(ButtonRole::Yes), 6);
    EXPECT_EQ(ui::AnswerOf(ButtonRole::No), 7);
    // Raising the second argument from 255 to 1000 adds only 288 to the height, so the height is
    // not proportional to it.
    EXPECT_EQ(ui::NoticeContentHeight(240, 255), 1452);
    EXPECT_EQ(ui::NoticeContentHeight(240, 1000), 1740);
}

TEST(ProgressBars, ThemedStopsAndClassicSweeps) {
    int value = 0;
    // Thirty steps of 5 would reach 150, so the themed bar must stop at its maximum of 100.
    for (int i = 0; i < 30; ++i) value = controls::StepThemedBar(value, 100, 5);
    EXPECT_EQ(value, 100);
    controls::ClassicBarState bar;
    // The classic bar climbs 5 per step and reaches 100 after 20 steps. There its step turns
    // negative, so the next step gives 95.
    for (int i = 0; i < 20; ++i) controls::StepClassicBar(bar);
    EXPECT_EQ(bar.value, 100);
    EXPECT_LT(bar.step, 0);
    controls::StepClassicBar(bar);
    EXPECT_EQ(bar.value, 95);
}

TEST(Resample, BilinearBlendAndWhiteEdges) {
    controls::Pixels source;
    source.width = 2;
    source.height = 2;
    // A black left column and a white right column, both opaque.
    source.data = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu};
    // Stretched to 4 by 1, the lowest byte rises from 0 through 64 to 128 over the first three
    // pixels.
    const auto target = controls::ResampleBilinear(source, 4, 1);
    ASSERT_EQ(target.data.size(), 4u);
    EXPECT_EQ(target.data[0], 0xFF000000u);
    EXPECT_EQ(target.data[1] & 0xFFu, 64u);  // a quarter of the way
    EXPECT_EQ(target.data[2] & 0xFFu, 128u);
    controls::Pixels tiny;
    tiny.width = 1;
    tiny.height = 1;
    tiny.data = {0xFF000000u};
    // A 1-by-1 source has no neighbour to blend with, and the result is white.
    EXPECT_EQ(controls::ResampleBilinear(tiny, 2, 2).data[0], 0xFFFFFFFFu) << "no neighbours: white";
}

}  // namespace
