/*
 * Checks the splash colour fade and the label font size, how the engine version and window title
 * are drawn from version numbers and texts, and the shape of the command-line help text.
 */
#include <gtest/gtest.h>

#include "session/help.h"
#include "session/program_file.h"
#include "session/splash_fade.h"

namespace {

TEST(SplashFade, ReachesTheHoldColourAndStops) {
    session::SplashColour c;  // zero components take the start colour
    // FadeStep returns true on the step that finishes, which the loop does not count in ticks. The
    // ASSERT keeps a fade that never ends from looping forever.
    int ticks = 0;
    while (!session::FadeStep(c)) ASSERT_LT(++ticks, 100);
    EXPECT_LE(c.red, 110);
    EXPECT_LT(c.green, 160);
    EXPECT_GT(c.blue, 236);
    EXPECT_EQ(ticks + 1, 11);  // blue needs eleven steps of 2 from 215 to pass 236
}

// The size falls by 2 from 24 as the second line grows, as the 24-, 28- and 32-character cases
// show.
TEST(SplashFade, LabelFontSizeFollowsTheLongestLine) {
    struct Case {
        const wchar_t* caption;
        int size;
    } cases[] = {
        {L"Welcome to\r\nShort Name", 24},
        {L"Welcome to\r\n123456789012345678901234", 20},          // 24 characters
        {L"Welcome to\r\n1234567890123456789012345678", 18},      // 28
        {L"Welcome to\r\n12345678901234567890123456789012", 16},  // 32
    };
    for (const auto& c : cases) EXPECT_EQ(session::SplashLabelFontSize(c.caption), c.size) << c.caption;
}

TEST(ProgramFile, EngineVersionAndTitle) {
    // Nonzero numbers give "major.minor". All-zero numbers send it to the two texts, searched in
    // any letter case for the version after "kvx setup v". When neither text has one, the numbers
    // are used even with a zero major.
    EXPECT_EQ(session::EngineVersionFrom({8, 2, 0}, L"", L""), L"8.2");
    EXPECT_EQ(session::EngineVersionFrom({0, 0, 0}, L"Built with kvx setup v9.1b tool", L""), L"9.1b");
    EXPECT_EQ(session::EngineVersionFrom({0, 0, 0}, L"none", L"KVX SETUP V7.0"), L"7.0");
    EXPECT_EQ(session::EngineVersionFrom({0, 3, 0}, L"none", L"none"), L"0.3");

    // The default replaces a title equal to "KVX Setup", an empty title, and a 40-character title,
    // while 39 characters are kept.
    EXPECT_EQ(session::AppTitleFrom(L"KVX Setup", L"Setup"), L"Setup");
    EXPECT_EQ(session::AppTitleFrom(L"", L"Setup"), L"Setup");
    EXPECT_EQ(session::AppTitleFrom(L"Hello Sample Installer", L"Setup"), L"Hello Sample Installer");
    EXPECT_EQ(session::AppTitleFrom(std::wstring(39, L'x'), L"Setup"), std::wstring(39, L'x'));
    EXPECT_EQ(session::AppTitleFrom(std::wstring(40, L'x'), L"Setup"), L"Setup");
}

TEST(Help, SeventeenLinesJoinedByCrLf) {
    std::wstring text = session::HelpText();
    int breaks = 0;
    // Counts non-overlapping CRLF pairs by skipping two characters past each match. Sixteen breaks
    // mean seventeen lines, and the last line ends the text without a trailing CRLF.
    for (std::size_t p = 0; (p = text.find(L"\r\n", p)) != std::wstring::npos; p += 2) ++breaks;
    EXPECT_EQ(breaks, 16);
    EXPECT_NE(text.find(L"\r\n\r\nCommand-line switches:\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"/D=\"some path\" - For non-patch installs"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 40), L"/DIAG - Create and show a diagnostic log");
}

}  // namespace
