// "<&H" hex ">" special folders, their fall-backs and per-user twins, and
// when a definition is marked as needing an administrator.
#include <gtest/gtest.h>

#include "placeholder_fake_values.h"

namespace {

using definition::ReplaceStageOne;
using definition::ReplaceStageOneInLine;
using namespace placeholder_test;

// needsAdmin is discarded here too; only the text is checked.
std::wstring Replace(const std::wstring& line, FakeValues& values,
                     const PlaceholderInputs& inputs = StandardInputs()) {
    bool needsAdmin = false;
    return ReplaceStageOneInLine(line, false, inputs, values, needsAdmin);
}

// Shell folders by CSIDL number, as a Windows 7 user sees them. APPDATA in the environment differs
// from shell folder 0x1A, so each case shows which source was used.
FakeValues WindowsSeven() {
    FakeValues values;
    values.special = {
        {0x00, L"C:\\Users\\Ann\\Desktop"},
        {0x02, L"C:\\Users\\Ann\\Start Menu\\Programs"},
        {0x05, L"C:\\Users\\Ann\\Documents"},
        {0x17, L"C:\\ProgramData\\Start Menu\\Programs"},
        {0x19, L"C:\\Users\\Public\\Desktop"},
        {0x1A, L"C:\\Users\\Ann\\AppData\\Roaming\\"},  // a trailing backslash goes
        {0x26, L"C:\\Shell Program Files"},
        {0x2B, L"C:\\Shell Common Files"},
    };
    values.environment[L"APPDATA"] = L"C:\\Env\\AppData";
    return values;
}

// Hex digits may be any case and may carry leading zeros, so 00019 is 0x19. 0x26 and 0x2B take the
// session's folders, not the shell's. The last two code cases show that codes before the
// environment form are replaced and only those after it stay.
TEST(SpecialFolderCode, ShellFolderByNumber) {
    struct Case {
        const wchar_t* line;
        const wchar_t* expected;
    } cases[] = {
        {L"<&H1A>\\Acme\\a.ini", L"C:\\Users\\Ann\\AppData\\Roaming\\Acme\\a.ini"},
        {L"<&h1a>", L"C:\\Users\\Ann\\AppData\\Roaming"},
        {L"<&H0>\\x;<&H00019>\\y", L"C:\\Users\\Ann\\Desktop\\x;C:\\Users\\Public\\Desktop\\y"},
        // Program Files and Common Files are the session's, chosen for the
        // install's bit width.
        {L"<&H26>\\Acme", L"C:\\Program Files (x86)\\Acme"},
        {L"<&H2B>\\Acme", L"C:\\Program Files (x86)\\Common Files\\Acme"},
        // A code that is no hexadecimal number, or names nothing.
        {L"<&H3F>\\x", L"<FOLDERNOTFOUND>\\x"},
        {L"<&HZZ>\\x", L"<FOLDERNOTFOUND>\\x"},
        {L"<&H>\\x", L"<FOLDERNOTFOUND>\\x"},
        // An environment variable first on the line keeps later codes as written.
        {L"<&H%APPDATA%>\\a;<&H1A>\\b", L"C:\\Env\\AppData\\a;<&H1A>\\b"},
        {L"<&H1A>\\a;<&H%APPDATA%>\\b;<&H0>", L"C:\\Users\\Ann\\AppData\\Roaming\\a;C:\\Env\\AppData\\b;<&H0>"},
        {L"<&H1A\\x", L"<&H1A\\x"},
    };
    for (const auto& c : cases) {
        FakeValues values = WindowsSeven();
        EXPECT_EQ(Replace(c.line, values), c.expected) << c.line;
    }
}

// With the session's Program Files and Common Files empty, the shell's own folders are used.
TEST(SpecialFolderCode, ShellsProgramFilesWhenTheSessionHasNone) {
    FakeValues values = WindowsSeven();
    PlaceholderInputs in = StandardInputs();
    in.ProgramFilesFolder.clear();
    in.CommonFilesFolder.clear();
    EXPECT_EQ(Replace(L"<&H26>;<&H2B>", values, in), L"C:\\Shell Program Files;C:\\Shell Common Files");
}

// The fall-back path must be among the upper-cased existing folders to be used. The common desktop
// 0x19 falls to the same Windows\Desktop as 0x00.
TEST(SpecialFolderCode, FallbackWhenTheSystemHasNoPathMustExist) {
    FakeValues values;  // the shell knows no folder at all
    values.existing = {L"C:\\WINDOWS\\DESKTOP", L"C:\\WINDOWS\\START MENU\\PROGRAMS"};
    EXPECT_EQ(Replace(L"<&H0>\\a", values), L"C:\\WINDOWS\\Desktop\\a");
    EXPECT_EQ(Replace(L"<&H19>\\a", values), L"C:\\WINDOWS\\Desktop\\a");
    EXPECT_EQ(Replace(L"<&H17>", values), L"C:\\WINDOWS\\Start Menu\\Programs");
    EXPECT_EQ(Replace(L"<&HB>", values), L"<FOLDERNOTFOUND>");  // Windows\Start Menu is missing
    EXPECT_EQ(Replace(L"<&H1F>", values), L"<FOLDERNOTFOUND>");  // favourites: no fall-back either
}

// SpecialFolderFallback is called directly. Common codes fall to the user's shell folder, as 0x19
// gives U:\Desktop from 0x00. Per-user codes fall to paths under the Windows folder. 0x26, 0x2A,
// 0x2B and 0x2C take the session's folders, and 0x29 takes SysWOW64. 0x1A and 0x3B give nothing.
TEST(SpecialFolderCode, FallbackTable) {
    FakeValues values;
    values.special = {{0x00, L"U:\\Desktop"}, {0x02, L"U:\\Programs"}, {0x05, L"U:\\Docs"},
                      {0x06, L"U:\\Favorites"}, {0x07, L"U:\\Startup"}, {0x0B, L"U:\\Start"},
                      {0x15, L"U:\\Templates"}};
    const PlaceholderInputs in = StandardInputs();
    struct Case {
        int code;
        const wchar_t* expected;
    } cases[] = {
        {0x00, L"C:\\WINDOWS\\Desktop"},
        {0x19, L"U:\\Desktop"},
        {0x0B, L"C:\\WINDOWS\\Start Menu"},
        {0x16, L"U:\\Start"},
        {0x02, L"C:\\WINDOWS\\Start Menu\\Programs"},
        {0x17, L"U:\\Programs"},
        {0x07, L"C:\\WINDOWS\\Start Menu\\Programs\\Startup"},
        {0x18, L"U:\\Startup"},
        {0x1F, L"U:\\Favorites"},
        {0x2D, L"U:\\Templates"},
        {0x14, L"C:\\WINDOWS\\Fonts"},
        {0x26, L"C:\\Program Files (x86)"},
        {0x2A, L"C:\\Program Files (x86)"},
        {0x2B, L"C:\\Program Files (x86)\\Common Files"},
        {0x2C, L"C:\\Program Files (x86)\\Common Files"},
        {0x29, L"C:\\WINDOWS\\SysWOW64"},
        {0x05, L"C:\\My Documents"},
        {0x2E, L"U:\\Docs"},
        {0x27, L"U:\\Docs\\My Pictures"},
        {0x1A, L""},
        {0x3B, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(definition::SpecialFolderFallback(c.code, in, values), c.expected) << c.code;

    // The second choices of the table.
    FakeValues bare;
    // With no shell folders at all: SystemFolder stands in for an empty SystemFolder32, and
    // CommonFilesFolder serves 0x2C. C:\MY PICTURES is the only existing folder, and 0x27 falls to
    // it. 0x2E then has no answer.
    bare.existing = {L"C:\\MY PICTURES"};
    PlaceholderInputs thin = in;
    thin.SystemFolder32.clear();
    thin.CommonFilesFolder = L"C:\\CF";
    EXPECT_EQ(definition::SpecialFolderFallback(0x19, thin, bare), L"C:\\WINDOWS\\Desktop");
    EXPECT_EQ(definition::SpecialFolderFallback(0x29, thin, bare), L"C:\\WINDOWS\\system32");
    EXPECT_EQ(definition::SpecialFolderFallback(0x2C, thin, bare), L"C:\\CF");
    EXPECT_EQ(definition::SpecialFolderFallback(0x27, thin, bare), L"C:\\My Pictures");
    EXPECT_EQ(definition::SpecialFolderFallback(0x2E, thin, bare), L"");
}

// For a standard user who bypasses the checks, a shortcut's LOCATION with an all-users code goes
// to the per-user twin. Folders are named by the code in decimal: 0x19 is ALL:\25, and its twin
// 0x00 is U:\0.
TEST(SpecialFolderCode, StandardUsersShortcutsGoToTheirOwnFolders) {
    FakeValues values;
    for (int code : {0x00, 0x0B, 0x02, 0x07, 0x06, 0x05, 0x15, 0x1A})
        values.special[code] = L"U:\\" + std::to_wstring(code);
    for (int code : {0x19, 0x16, 0x17, 0x18, 0x1F, 0x2E, 0x2D, 0x23})
        values.special[code] = L"ALL:\\" + std::to_wstring(code);
    values.writable = {L"U:\\2", L"ALL:\\23"};
    PlaceholderInputs user = StandardInputs();
    user.StandardUserInstall = true;
    user.NaBypassChecks = true;

    // Each pair is an all-users code, written as it appears in the line, and its per-user twin.
    const std::pair<const wchar_t*, int> twins[] = {{L"19", 0x00}, {L"16", 0x0B}, {L"17", 0x02},
                                                    {L"18", 0x07}, {L"1F", 0x06}, {L"2E", 0x05},
                                                    {L"2D", 0x15}, {L"23", 0x1A}};
    for (const auto& [code, twin] : twins) {
        const std::wstring link = std::wstring(L"<PROGRAMFOLDER>\\a.exe<LOCATION><&H") + code + L">\\Acme<NAME>A";
        EXPECT_EQ(Replace(link, values, user),
                  L"<PROGRAMFOLDER>\\a.exe<LOCATION>U:\\" + std::to_wstring(twin) + L"\\Acme<NAME>A")
            << code;
        // An administrator's shortcut, and a standard user's line that is no
        // shortcut, keep the all-users folder.
        EXPECT_EQ(Replace(link, values), L"<PROGRAMFOLDER>\\a.exe<LOCATION>ALL:\\" +
                                             std::to_wstring(std::stoi(code, nullptr, 16)) +
                                             L"\\Acme<NAME>A");
        EXPECT_EQ(Replace(std::wstring(L"<&H") + code + L">\\data", values, user),
                  L"ALL:\\" + std::to_wstring(std::stoi(code, nullptr, 16)) + L"\\data");
    }
    // The LOCATION tag is recognised in lower case too. 0x17 goes to its twin 0x02, which is U:\2.
    EXPECT_EQ(Replace(L"x<location><&H17><NAME>A", values, user), L"x<location>U:\\2<NAME>A");
}

// ReplaceStageOne over whole definitions: which lines mark the package as
// needing an administrator.
struct NeedsAdminRun {
    bool needsAdmin = false;
    std::vector<std::wstring> writeTests;
};

// values is a copy, so WindowsSeven's table is not changed for other callers. Fonts (0x14) and the
// Windows folder (0x24) are added, and only the roaming AppData folder is writable.
NeedsAdminRun Walk(std::vector<std::wstring> lines, const PlaceholderInputs& inputs,
                  FakeValues values = WindowsSeven()) {
    values.special[0x14] = L"C:\\WINDOWS\\Fonts";
    values.special[0x24] = L"C:\\WINDOWS";
    values.writable = {L"C:\\USERS\\ANN\\APPDATA\\ROAMING"};
    NeedsAdminRun run;
    ReplaceStageOne(lines, inputs, values, run.needsAdmin);
    run.writeTests = values.writeTests;
    return run;
}

// A standard-user run without the bypass or fonts settings.
PlaceholderInputs StandardUser() {
    PlaceholderInputs in = StandardInputs();
    in.StandardUserInstall = true;
    return in;
}

// Section tags are matched without regard to case and leading blanks. Folders in PREREQUISITES and
// MISCELLANEOUS never mark the run, and the temp folder does not either.
TEST(NeedsAdminFolders, WindowsAndSystemFoldersOutsideTheSettingsSections) {
    const std::vector<std::wstring> prerequisites{L"<PREREQUISITES>", L"X:<WINDOWSFOLDER>\\a",
                                                  L"Y:<systemfolder>\\b", L"</PREREQUISITES>"};
    const std::vector<std::wstring> miscellaneous{L"  <miscellaneous>", L"OPENREADME:<WINDOWSFOLDER>\\a",
                                                  L"</MISCELLANEOUS>"};
    EXPECT_FALSE(Walk(prerequisites, StandardInputs()).needsAdmin);
    EXPECT_FALSE(Walk(miscellaneous, StandardInputs()).needsAdmin);
    EXPECT_FALSE(Walk({L"<INSTALL>", L"\\a<TO><TEMPFOLDER>\\a", L"</INSTALL>"}, StandardInputs()).needsAdmin);
    // The same folders in an item section, or after a settings section ended.
    EXPECT_TRUE(Walk({L"<INSTALL>", L"\\a<TO><SYSTEMFOLDER>\\a.dll", L"</INSTALL>"}, StandardInputs()).needsAdmin);
    std::vector<std::wstring> after = miscellaneous;
    after.push_back(L"<RUNPROGRAMS>");
    after.push_back(L"<WindowsFolder>\\x.exe");
    // RUNPROGRAMS has no closing tag here; its line alone must mark the run.
    EXPECT_TRUE(Walk(after, StandardInputs()).needsAdmin);
}

// The common desktop is not writable for the fake user. The write test is asked once, with the
// resolved folder.
TEST(NeedsAdminFolders, SpecialFoldersAStandardUserCannotWrite) {
    const std::vector<std::wstring> install{L"<INSTALL>", L"\\a<TO><&H19>\\a.lnk", L"</INSTALL>"};
    const NeedsAdminRun standard = Walk(install, StandardUser());
    EXPECT_TRUE(standard.needsAdmin);
    EXPECT_EQ(standard.writeTests, std::vector<std::wstring>{L"C:\\Users\\Public\\Desktop"});

    // A folder the user can write, the bypass setting, an administrator's
    // run and the settings sections all leave it unset.
    EXPECT_FALSE(Walk({L"<INSTALL>", L"\\a<TO><&H1A>\\a", L"</INSTALL>"}, StandardUser()).needsAdmin);
    PlaceholderInputs bypass = StandardUser();
    bypass.NaBypassChecks = true;
    EXPECT_FALSE(Walk(install, bypass).needsAdmin);
    const NeedsAdminRun admin = Walk(install, StandardInputs());
    EXPECT_FALSE(admin.needsAdmin);
    EXPECT_TRUE(admin.writeTests.empty());
    EXPECT_FALSE(Walk({L"<PREREQUISITES>", L"FILE:<&H19>\\a", L"</PREREQUISITES>"}, StandardUser()).needsAdmin);
    EXPECT_FALSE(Walk({L"<MISCELLANEOUS>", L"OPENREADME:<&H19>\\a", L"</MISCELLANEOUS>"}, StandardUser()).needsAdmin);
}

// Without FontNonAdmin the fonts folder needs an administrator. With it, the folder is accepted
// without any write test.
TEST(NeedsAdminFolders, FontsCountAsWritableWithFontNonAdmin) {
    const std::vector<std::wstring> install{L"<INSTALL>", L"\\f.ttf<TO><&H14>\\f.ttf", L"</INSTALL>"};
    EXPECT_TRUE(Walk(install, StandardUser()).needsAdmin);
    PlaceholderInputs fonts = StandardUser();
    fonts.FontNonAdmin = true;
    const NeedsAdminRun run = Walk(install, fonts);
    EXPECT_FALSE(run.needsAdmin);
    EXPECT_TRUE(run.writeTests.empty());
    // The Windows folder itself is not inside the fonts folder.
    EXPECT_TRUE(Walk({L"<INSTALL>", L"\\a<TO><&H24>\\a", L"</INSTALL>"}, fonts).needsAdmin);
}

// ReplaceStageOne rewrites the vector's lines in place. Tag lines pass unchanged, 0x1A loses its
// trailing backslash, and the date comes from the fake clock.
TEST(NeedsAdminFolders, EveryLineIsReplacedInPlace) {
    std::vector<std::wstring> lines{L"<PROGRAMINFO>", L"INITIALBASEPATH:<&H1A>", L"</PROGRAMINFO>",
                                    L"<INSTALL>", L"\\a<TO><TEMPFOLDER>\\<FUNCTION:DATESTD>.log",
                                    L"</INSTALL>"};
    FakeValues values = WindowsSeven();
    bool needsAdmin = false;
    ReplaceStageOne(lines, StandardInputs(), values, needsAdmin);
    EXPECT_EQ(lines[1], L"INITIALBASEPATH:C:\\Users\\Ann\\AppData\\Roaming");
    EXPECT_EQ(lines[4], L"\\a<TO>C:\\Temp\\2024-03-07.log");
    EXPECT_EQ(lines[0], L"<PROGRAMINFO>");
}

}  // namespace
