/*
 * Tests shortcut lines from <LINKS> and the scope helpers that work on parsed shortcuts. The parse
 * cases compare every ShortcutItem field. The scope tests build InstallItems directly with only
 * locations set. They then call ChangeLinkScope with a folder lookup, which rewrites locations
 * between the ALL and USER forms, or CheckLinkScope, which sets LinkScope from the location
 * keywords and, when asked, throws an ItemsError with exit code 2. The last test checks that names
 * and subfolders reaching outside their folder are refused with the definition line and key.
 */
#include <gtest/gtest.h>

#include <map>

#include "items_fixture.h"

namespace {

using definition::InstallItems;
using definition::ShortcutItem;
using items_test::ItemsDefinition;

// expected is filled in field order: target, location, name, arguments, icon file, icon index,
// window state, no-UAC flag.
struct LinkCase {
    const wchar_t* line;
    ShortcutItem expected;
};

TEST(ItemsLinks, LineGrammar) {
    const LinkCase cases[] = {
        {L"<PROGRAMFOLDER>\\App.exe<LOCATION>DESKTOPALL<NAME>Hello Sample",
         {L"<PROGRAMFOLDER>\\App.exe", L"DESKTOPALL", L"Hello Sample", L"",
          L"<PROGRAMFOLDER>\\App.exe", L"0", L"5", false}},
        // Every part, with blanks around the markers.
        {L"C:\\p\\a.exe <location> ProgramsUser\\Tools <NAME> Tool <ARGUMENTS> -x -y <ICON> "
         L"C:\\p\\a.ico, 2 <WINDOWSTATE>maximized<NOUAC>",
         {L"C:\\p\\a.exe", L"ProgramsUser\\Tools", L"Tool", L"-x -y", L"C:\\p\\a.ico", L"2", L"3",
          true}},
        // The name ends at the next marker; arguments end at "<ICON>".
        {L"C:\\a.exe<LOCATION>STARTUPUSER<NAME>Tool<NOUAC><ARGUMENTS>/s<ICON>i.ico",
         {L"C:\\a.exe", L"STARTUPUSER", L"Tool", L"/s", L"i.ico", L"", L"5", true}},
        {L"C:\\a.exe<LOCATION>X<NAME>N<ARGUMENTS>/a <NOUAC>",
         {L"C:\\a.exe", L"X", L"N", L"/a", L"C:\\a.exe", L"0", L"5", true}},
        {L"C:\\a.exe<LOCATION>X<NAME>N<ARGUMENTS>/a<WINDOWSTATE>Minimized",
         {L"C:\\a.exe", L"X", L"N", L"/a", L"C:\\a.exe", L"0", L"7", false}},
        {L"C:\\a.exe<LOCATION>X<NAME>N<WINDOWSTATE>normal",
         {L"C:\\a.exe", L"X", L"N", L"", L"C:\\a.exe", L"0", L"5", false}},
        {L"C:\\a.exe<LOCATION>X<NAME>N<WINDOWSTATE>hidden",
         {L"C:\\a.exe", L"X", L"N", L"", L"C:\\a.exe", L"0", L"5", false}},
        // The icon index ends at the next marker; so does a file without index.
        {L"C:\\a.exe<LOCATION>X<NAME>N<ICON><PROGRAMFOLDER>\\a.exe,1<NOUAC>",
         {L"C:\\a.exe", L"X", L"N", L"", L"<PROGRAMFOLDER>\\a.exe", L"1", L"5", true}},
        {L"C:\\a.exe<LOCATION>X<NAME>N<ICON>C:\\a.ico<NOUAC>",
         {L"C:\\a.exe", L"X", L"N", L"", L"C:\\a.ico", L"", L"5", true}},
        // Web addresses get no icon unless one is given.
        {L"http://example.com/<LOCATION>PROGRAMSALL\\Web<NAME>Site",
         {L"http://example.com/", L"PROGRAMSALL\\Web", L"Site", L"", L"", L"", L"5", false}},
        {L"www.example.com<LOCATION>DESKTOPUSER<NAME>Site",
         {L"www.example.com", L"DESKTOPUSER", L"Site", L"", L"", L"", L"5", false}},
        {L"https://example.com<LOCATION>DESKTOPUSER<NAME>Site<ICON>C:\\s.ico,0",
         {L"https://example.com", L"DESKTOPUSER", L"Site", L"", L"C:\\s.ico", L"0", L"5", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        ItemsDefinition d;
        const auto items = d.Links({c.line}).Parse();
        ASSERT_EQ(items.Links.size(), 1u);
        const ShortcutItem& link = items.Links[0];
        EXPECT_EQ(link.Target, c.expected.Target);
        EXPECT_EQ(link.Location, c.expected.Location);
        EXPECT_EQ(link.Name, c.expected.Name);
        EXPECT_EQ(link.Arguments, c.expected.Arguments);
        EXPECT_EQ(link.IconFile, c.expected.IconFile);
        EXPECT_EQ(link.IconIndex, c.expected.IconIndex);
        EXPECT_EQ(link.WindowState, c.expected.WindowState);
        EXPECT_EQ(link.NoUac, c.expected.NoUac);
    }
}

// Only the last line has both markers with <LOCATION> first; a reversed pair, a missing marker,
// and empty or blank-only lines are skipped without error.
TEST(ItemsLinks, LinesWithoutLocationBeforeNameAreIgnored) {
    ItemsDefinition d;
    const auto items =
        d.Links({L"C:\\a.exe<NAME>N<LOCATION>DESKTOPALL", L"C:\\a.exe<LOCATION>X",
                 L"C:\\a.exe<NAME>N", L"", L"   ", L"C:\\b.exe<LOCATION>DESKTOPALL<NAME>B"})
            .Parse();
    ASSERT_EQ(items.Links.size(), 1u);
    EXPECT_EQ(items.Links[0].Name, L"B");
}

// Builds items without the parser, so only Location is set and every other field keeps its
// default.
InstallItems WithLocations(std::vector<const wchar_t*> locations) {
    InstallItems items;
    for (const wchar_t* location : locations) {
        ShortcutItem link;
        link.Location = location;
        items.Links.push_back(link);
    }
    return items;
}

std::vector<std::wstring> LocationsOf(const InstallItems& items) {
    std::vector<std::wstring> out;
    for (const auto& link : items.Links) out.push_back(link.Location);
    return out;
}

// Folders of a computer where the common and the user folders all exist,
// except that the user's favourites are unknown.
std::wstring TestFolder(int csidl) {
    // Codes missing from the map return an empty string. The first entry keeps a trailing
    // backslash, and the lowercase location under it below is still rewritten with a single
    // backslash before Tools.
    static const std::map<int, std::wstring> folders = {
        {0x19, L"C:\\Users\\Public\\Desktop\\"},
        {0x00, L"C:\\Users\\Bob\\Desktop"},
        {0x16, L"C:\\ProgramData\\Start Menu"},
        {0x0B, L"C:\\Users\\Bob\\Start Menu"},
        {0x17, L"C:\\ProgramData\\Start Menu\\Programs"},
        {0x02, L"C:\\Users\\Bob\\Start Menu\\Programs"},
        {0x1F, L"C:\\Users\\Public\\Favorites"},
        {0x23, L"C:\\ProgramData"},
        {0x1A, L"C:\\Users\\Bob\\AppData\\Roaming"},
    };
    const auto it = folders.find(csidl);
    return it == folders.end() ? std::wstring() : it->second;
}

TEST(ItemsLinkScope, ChangeToCurrentUserAndBack) {
    auto items = WithLocations(
        {L"DESKTOPALL\\Sub", L" DesktopAll ", L"ProgramsALL\\Tools", L"StartMenuALL", L"StartupALL",
         L"DESKTOPUSER", L"c:\\users\\public\\desktop\\Tools",
         L"C:\\ProgramData\\Start Menu\\Programs\\App", L"C:\\Users\\Public\\Favorites\\Links",
         L"C:\\ProgramData\\App", L"C:\\Other"});
    definition::ChangeLinkScope(items, 1, TestFolder);
    EXPECT_EQ(LocationsOf(items),
              (std::vector<std::wstring>{
                  L"DESKTOPUSER\\Sub", L"DESKTOPUSER", L"PROGRAMSUSER\\Tools", L"STARTMENUUSER",
                  L"STARTUPUSER", L"DESKTOPUSER", L"C:\\Users\\Bob\\Desktop\\Tools",
                  L"C:\\Users\\Bob\\Start Menu\\Programs\\App",
                  L"C:\\Users\\Public\\Favorites\\Links",  // user favourites unknown: skipped
                  L"C:\\Users\\Bob\\AppData\\Roaming\\App", L"C:\\Other"}));

    // Back to all (2): every keyword becomes ALL, including DESKTOPUSER, which began as a user
    // location, and each user path returns to its common folder.
    definition::ChangeLinkScope(items, 2, TestFolder);
    EXPECT_EQ(LocationsOf(items),
              (std::vector<std::wstring>{
                  L"DESKTOPALL\\Sub", L"DESKTOPALL", L"PROGRAMSALL\\Tools", L"STARTMENUALL",
                  L"STARTUPALL", L"DESKTOPALL", L"C:\\Users\\Public\\Desktop\\Tools",
                  L"C:\\ProgramData\\Start Menu\\Programs\\App",
                  L"C:\\Users\\Public\\Favorites\\Links", L"C:\\ProgramData\\App", L"C:\\Other"}));
}

// With no shortcuts the lookup is never called; the counter, captured by reference, checks that.
TEST(ItemsLinkScope, WithoutShortcutsNoFolderIsLookedUp) {
    InstallItems items;
    int lookups = 0;
    definition::ChangeLinkScope(items, 1, [&](int) {
        ++lookups;
        return std::wstring(L"C:\\x");
    });
    EXPECT_EQ(lookups, 0);
}

// Keywords match without regard to case, full paths count for neither scope, and a mixture gives
// USER. The stale value is replaced in every case, by an empty string when no keyword is found.
TEST(ItemsLinkScope, CheckSetsTheScopeFromTheKeywords) {
    struct Case {
        std::vector<const wchar_t*> locations;
        const wchar_t* scope;
    } cases[] = {
        {{}, L""},
        {{L"DesktopALL", L"C:\\x"}, L"ALL"},
        {{L"programsuser\\Tools"}, L"USER"},
        {{L"STARTUPALL", L"STARTMENUUSER"}, L"USER"},  // a mixture: USER wins
        {{L"C:\\x"}, L""},
    };
    for (const auto& c : cases) {
        auto items = WithLocations(c.locations);
        items.LinkScope = L"stale";
        definition::CheckLinkScope(items, false);
        EXPECT_EQ(items.LinkScope, c.scope);
    }
    // With the option on, a single scope passes and is still recorded.
    auto items = WithLocations({L"DESKTOPALL"});
    definition::CheckLinkScope(items, true);
    EXPECT_EQ(items.LinkScope, L"ALL");

    InstallItems none;
    definition::CheckLinkScope(none, true);  // no shortcuts, nothing to check
    EXPECT_EQ(none.LinkScope, L"");
}

// With the option on, ALL and USER together give the first message, and only full paths, with no
// keyword, give the second.
TEST(ItemsLinkScope, CheckWithLinkChangeOptionRejectsMixedOrMissingKeywords) {
    struct Case {
        std::vector<const wchar_t*> locations;
        const wchar_t* message;
    } cases[] = {
        {{L"DESKTOPALL", L"STARTMENUUSER\\x"},
         L"ERROR: You currently have specified both ALL and USER shortcut/link locations. This is "
         L"not recommended - you should pick one or the other. Normally Setup will allow a mixture "
         L"(though not recommended) but because you have specified the SHOWLINKCHANGEOPTION:1 "
         L"setting, you cannot continue. Setup will now end."},
        {{L"C:\\Users\\Public\\Desktop"},
         L"ERROR: You specified to use the SHOWLINKCHANGEOPTION:1, but in order for this to work, "
         L"you must have at least 1 shortcut/link location that uses one of the built-in keywords "
         L"(DesktopALL, DesktopUser, ProgramsALL, etc.) Setup will now end."},
    };
    for (const auto& c : cases) {
        auto items = WithLocations(c.locations);
        try {
            definition::CheckLinkScope(items, true);
            // Reached only when nothing is thrown; the loop then goes on to the next case.
            ADD_FAILURE() << "no error for " << testing::PrintToString(std::wstring(c.message));
        } catch (const definition::ItemsError& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.exitCode, 2);
        }
    }
}

// A shortcut is made in its location's folder under its name: neither the
// name nor the subfolder after a location keyword may lead anywhere else.
// The refusal names the definition line (the <LINKS> line holding the
// shortcut) and the key, before anything is installed.
TEST(ItemsLinks, NameAndSubfolderCannotLeaveTheirFolder) {
    // Refused: a ".." component, a "... " component, a leading backslash, a drive letter with or
    // without a backslash, and any forward slash, even in Sub/Name, whose backslash form passes.
    // Dots inside or before a name, as in "Hello 2.0..." and "..Hidden", pass, and so does a
    // trailing backslash after the keyword.
    struct Case {
        const wchar_t* location;
        const wchar_t* name;
        const wchar_t* refusedKey;  // nullptr: the shortcut is accepted
    } cases[] = {
        {L"DESKTOPUSER", L"..\\..\\..\\..\\windows\\evil-lnk", L"<NAME>"},
        {L"DESKTOPUSER", L"..", L"<NAME>"},
        {L"DESKTOPUSER", L"Tools\\..\\..\\evil", L"<NAME>"},
        {L"DESKTOPUSER", L"... \\evil", L"<NAME>"},
        {L"DESKTOPUSER", L"\\windows\\evil", L"<NAME>"},
        {L"DESKTOPUSER", L"\\\\server\\share\\evil", L"<NAME>"},
        {L"DESKTOPUSER", L"C:\\windows\\evil", L"<NAME>"},
        {L"DESKTOPUSER", L"C:evil", L"<NAME>"},
        {L"DESKTOPUSER", L"../../windows/evil", L"<NAME>"},
        {L"DESKTOPUSER", L"Sub/Name", L"<NAME>"},
        {L"PROGRAMSUSER\\..\\..\\..\\windows", L"Evil", L"<LOCATION>"},
        {L"PROGRAMSALL\\Tools\\..\\..", L"Evil", L"<LOCATION>"},
        {L"STARTUPUSER\\C:\\windows", L"Evil", L"<LOCATION>"},
        {L"STARTMENUALL/../..", L"Evil", L"<LOCATION>"},
        // What stays inside: plain names, dots inside a name, a subfolder
        // under the keyword, a subfolder in the name, and a plain folder
        // (the author's own full path, as a special-folder code gives).
        {L"DESKTOPUSER", L"Hello Sample", nullptr},
        {L"DESKTOPUSER", L"Hello 2.0...", nullptr},
        {L"DESKTOPUSER", L"..Hidden", nullptr},
        {L"PROGRAMSUSER\\Tools\\Extra", L"Tool", nullptr},
        {L"PROGRAMSUSER\\", L"Tool", nullptr},
        {L"DESKTOPUSER", L"Sub\\Name", nullptr},
        {L"C:\\Users\\Public\\Desktop", L"Tool", nullptr},
    };
    for (const Case& c : cases) {
        ItemsDefinition d;
        // Location and name are spliced between the markers unchanged, so each case reaches the
        // parser as written.
        d.Links({L"", std::wstring(L"C:\\p\\a.exe<LOCATION>") + c.location + L"<NAME>" + c.name + L"<ICON>a.ico"});
        const std::wstring what = std::wstring(c.location) + L" / " + c.name;
        const auto error = d.ParseError();
        if (c.refusedKey == nullptr) {
            EXPECT_FALSE(error.has_value()) << testing::PrintToString(what);
            continue;
        }
        ASSERT_TRUE(error.has_value()) << testing::PrintToString(what);
        EXPECT_EQ(error->exitCode, 2) << testing::PrintToString(what);
        EXPECT_EQ(error->key, c.refusedKey) << testing::PrintToString(what);
        // The definition's lines: <PROGRAMINFO> block (3), blank, <LINKS>, blank, the shortcut.
        EXPECT_EQ(error->line, 7) << testing::PrintToString(what);
        // Only this phrase of the message is checked, not its full text.
        EXPECT_NE(error->message.find(L"leads out of its folder"), std::wstring::npos);
    }
}

}  // namespace
