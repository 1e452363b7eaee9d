// Where a shortcut goes and whether the wizard's boxes let it be made.
#include <gtest/gtest.h>

#include <set>

#include "engine/shortcut_rules.h"

namespace {

using namespace engine;

// Keywords match in any letter case, and when a location holds several, the one that comes latest
// in the parser's fixed order is reported. Whatever follows the keyword, with a trailing backslash
// dropped, becomes the subfolder, so "StartMenuUser\Tools\" gives "\Tools".
TEST(ShortcutRules, LocationKeywordsTheLastFoundWins) {
    struct Case {
        const wchar_t* location;
        const wchar_t* keyword;  // nullptr: explicit folder
        int csidl;
        const wchar_t* subfolder;
    } cases[] = {
        {L"DesktopUser", L"DESKTOPUSER", 0, L""},
        {L"DESKTOPALL", L"DESKTOPALL", 25, L""},
        {L"StartMenuUser\\Tools\\", L"STARTMENUUSER", 11, L"\\Tools"},
        {L"STARTMENUALL", L"STARTMENUALL", 22, L""},
        {L"ProgramsUser\\My App", L"PROGRAMSUSER", 2, L"\\My App"},
        {L"PROGRAMSALL", L"PROGRAMSALL", 23, L""},
        {L"StartupUser", L"STARTUPUSER", 7, L""},
        {L"STARTUPALL", L"STARTUPALL", 24, L""},
        // "STARTUPALL" comes after "PROGRAMSALL" in the order.
        {L"PROGRAMSALL\\STARTUPALL", L"STARTUPALL", 24, L""},
        {L"C:\\Some\\Folder", nullptr, 0, L""},
    };
    for (const Case& c : cases) {
        const ParsedLocation place = ParseLocation(c.location);
        // An explicit folder has no csidl or subfolder to compare, so only its null keyword is
        // checked.
        if (!c.keyword) {
            EXPECT_EQ(place.keyword, nullptr) << c.location;
            continue;
        }
        // ASSERT ends the test here rather than dereference a null keyword below.
        ASSERT_NE(place.keyword, nullptr) << c.location;
        EXPECT_STREQ(place.keyword->keyword, c.keyword);
        EXPECT_EQ(place.keyword->csidl, c.csidl) << c.location;
        EXPECT_EQ(place.subfolder, c.subfolder) << c.location;
    }
}

// A program-group shortcut is suppressed by either the start-menu or the programs box. A
// start-menu shortcut answers only to the start-menu box, and no box tried suppresses a startup
// shortcut. Explicit paths are judged by their text: a Desktop folder follows the desktop box, a
// path through "Start Menu\Programs" the programs box, and a bare "Start Menu" only the start-menu
// box.
TEST(ShortcutRules, VisibleUncheckedBoxesSuppress) {
    ShortcutBoxes none;
    ShortcutBoxes noDesktop;
    noDesktop.desktopVisible = true;
    noDesktop.desktopChecked = false;
    ShortcutBoxes noStartMenu;
    noStartMenu.startMenuVisible = true;
    noStartMenu.startMenuChecked = false;
    ShortcutBoxes noPrograms;
    noPrograms.programsVisible = true;
    noPrograms.programsChecked = false;
    ShortcutBoxes hiddenUnchecked;
    hiddenUnchecked.desktopChecked = false;

    struct Case {
        const wchar_t* location;
        const ShortcutBoxes* boxes;
        bool suppressed;
    } cases[] = {
        {L"DESKTOPUSER", &none, false},
        {L"DESKTOPUSER", &noDesktop, true},
        {L"DESKTOPALL", &hiddenUnchecked, false},  // an unchecked box nobody sees counts for nothing
        {L"STARTMENUALL", &noStartMenu, true},
        {L"PROGRAMSUSER", &noStartMenu, true},
        {L"PROGRAMSUSER", &noPrograms, true},
        {L"STARTMENUUSER", &noPrograms, false},
        {L"STARTUPUSER", &noDesktop, false},
        {L"STARTUPALL", &noStartMenu, false},
        {L"C:\\Users\\x\\Desktop", &noDesktop, true},
        {L"C:\\x\\Start Menu\\Programs\\Y", &noPrograms, true},
        {L"C:\\x\\Start Menu", &noPrograms, false},
        {L"C:\\x\\Start Menu", &noStartMenu, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuppressedByBoxes(ParseLocation(c.location), c.location, *c.boxes), c.suppressed) << c.location;
}

TEST(ShortcutRules, WebAddressesAndFreeNames) {
    EXPECT_TRUE(IsWebAddress(L"http://example.com"));
    EXPECT_TRUE(IsWebAddress(L"HTTPS://example.com"));
    EXPECT_TRUE(IsWebAddress(L"www.example.com"));
    EXPECT_FALSE(IsWebAddress(L"C:\\www.exe"));

    // Numbered candidates are tried in turn, and the bare "Readme" is free here yet not returned,
    // so with (2) and (3) taken the result is "(4)". A callback that calls every name taken leaves
    // no name at all.
    std::set<std::wstring> taken{L"Readme (2)", L"Readme (3)"};
    EXPECT_EQ(FreeShortcutName(L"Readme", [&](const std::wstring& n) { return taken.count(n) > 0; }), L"Readme (4)");
    EXPECT_FALSE(FreeShortcutName(L"Readme", [](const std::wstring&) { return true; }));
}

// Every line ends in CRLF, and the IconIndex and IconFile lines appear only when their values are
// given.
TEST(ShortcutRules, InternetShortcutLines) {
    EXPECT_EQ(InternetShortcutText(L"http://x.org", L"", L""), L"[InternetShortcut]\r\nURL=http://x.org\r\n");
    EXPECT_EQ(InternetShortcutText(L"http://x.org", L"3", L"C:\\i.ico"),
              L"[InternetShortcut]\r\nURL=http://x.org\r\nIconIndex=3\r\nIconFile=C:\\i.ico\r\n");
}

}  // namespace
