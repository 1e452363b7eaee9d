/*
 * Tests the <INSTALL> and <UPGRADEFILES> item parsing through the fixture. Each case builds a
 * fresh definition and adds the section lines, then checks either the records Parse returns or the
 * ItemsError that ParseError hands back. Source paths come back prefixed with the fixture's setup
 * folder C:\Pkg, and a target that names a folder is completed with the source's file name or
 * pattern. Markers and <FLAGS> set the numeric modes, while mode keys carry forward to later
 * lines. An uninstaller name reserves an empty first entry, and wildcard lines aimed at the system
 * folder end the run.
 */
#include <gtest/gtest.h>

#include "definition/items_messages.h"
#include "items_fixture.h"

namespace {

using definition::FileItem;
using items_test::ItemsDefinition;

// Expected values for one parsed line; attributes -1 means no attribute flag was given, and with
// no preceding keys the modes are error 1 and overwrite 0.
struct FileLineCase {
    const wchar_t* line;
    const wchar_t* source;
    const wchar_t* target;
    int errorMode, overwriteMode, accessView, registerMode, noUpgrade, attributes;
};

void ExpectItem(const FileItem& item, const FileLineCase& c) {
    EXPECT_EQ(item.SourcePath, c.source);
    EXPECT_EQ(item.TargetPath, c.target);
    EXPECT_EQ(item.ErrorMode, c.errorMode);
    EXPECT_EQ(item.OverwriteMode, c.overwriteMode);
    EXPECT_EQ(item.AccessView, c.accessView);
    EXPECT_EQ(item.RegisterMode, c.registerMode);
    EXPECT_EQ(item.NoUpgrade, c.noUpgrade);
    EXPECT_EQ(item.Attributes, c.attributes);
}

// Codes read off the cases: <NOREG> or registernone give 1, 32-bit 2, 64-bit 3, register 4; access
// views are 32 and 64. Read-only adds 1 and hidden 2 to the attributes, while attribnormal resets
// them to 0 before any later flag, so attribnormal,attribreadonly gives 1. Unknown flags are
// skipped.
TEST(ItemsFiles, LineGrammarMarkersAndTargetCompletion) {
    // Traced marker order: in <NOUPGRADE><REG64> the register marker is cut first, taking only
    // itself, and <NOUPGRADE> is then found. In <REG64><NOUPGRADE> the cut at <REG64> removes
    // <NOUPGRADE> too, so NoUpgrade stays 0. Likewise <NOREG> is cut before <FLAGS>, so
    // <NOREG><FLAGS>overwrite loses the flag.
    const FileLineCase cases[] = {
        {L"\\files\\App.exe<TO><PROGRAMFOLDER>\\App.exe", L"C:\\Pkg\\files\\App.exe",
         L"<PROGRAMFOLDER>\\App.exe", 1, 0, 0, 0, 0, -1},
        // Blanks around the halves go; a source without leading backslash gets one.
        {L"  files\\a.txt <to>  <PROGRAMFOLDER>\\a.txt  ", L"C:\\Pkg\\files\\a.txt",
         L"<PROGRAMFOLDER>\\a.txt", 1, 0, 0, 0, 0, -1},
        // A pattern into a folder: the pattern is appended with one backslash.
        {L"\\files\\docs\\*.*<TO><PROGRAMFOLDER>\\docs", L"C:\\Pkg\\files\\docs\\*.*",
         L"<PROGRAMFOLDER>\\docs\\*.*", 1, 0, 0, 0, 0, -1},
        {L"\\files\\docs\\*.*<TO><PROGRAMFOLDER>\\docs\\", L"C:\\Pkg\\files\\docs\\*.*",
         L"<PROGRAMFOLDER>\\docs\\*.*", 1, 0, 0, 0, 0, -1},
        // "<RECURSIVE>" stays on the source but not in the appended name.
        {L"\\files\\docs\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\docs",
         L"C:\\Pkg\\files\\docs\\*.*<RECURSIVE>", L"<PROGRAMFOLDER>\\docs\\*.*", 1, 0, 0, 0, 0, -1},
        {L"\\files\\*.txt;*.doc<TO><PROGRAMFOLDER>", L"C:\\Pkg\\files\\*.txt;*.doc",
         L"<PROGRAMFOLDER>\\*.txt;*.doc", 1, 0, 0, 0, 0, -1},
        // A target that already names a pattern is left alone.
        {L"\\files\\*.txt<TO><PROGRAMFOLDER>\\*.txt", L"C:\\Pkg\\files\\*.txt",
         L"<PROGRAMFOLDER>\\*.txt", 1, 0, 0, 0, 0, -1},
        // A bare placeholder target is a folder; a bare name is not.
        {L"\\files\\a.txt<TO><PROGRAMFOLDER>", L"C:\\Pkg\\files\\a.txt", L"<PROGRAMFOLDER>\\a.txt",
         1, 0, 0, 0, 0, -1},
        {L"a.txt<TO>b.txt", L"C:\\Pkg\\a.txt", L"b.txt", 1, 0, 0, 0, 0, -1},
        // Markers after the target.
        {L"\\x.dll<TO><PROGRAMFOLDER>\\x.dll <NOREG>", L"C:\\Pkg\\x.dll", L"<PROGRAMFOLDER>\\x.dll",
         1, 0, 0, 1, 0, -1},
        {L"\\x.dll<TO><PROGRAMFOLDER>\\x.dll<reg32>", L"C:\\Pkg\\x.dll", L"<PROGRAMFOLDER>\\x.dll",
         1, 0, 0, 2, 0, -1},
        {L"\\x.dll<TO><PROGRAMFOLDER>\\x.dll<NOUPGRADE><REG64>", L"C:\\Pkg\\x.dll",
         L"<PROGRAMFOLDER>\\x.dll", 1, 0, 0, 3, 1, -1},
        // Markers are taken off in a fixed order, each with all that follows it.
        {L"\\x.dll<TO><PROGRAMFOLDER>\\x.dll<REG64><NOUPGRADE>", L"C:\\Pkg\\x.dll",
         L"<PROGRAMFOLDER>\\x.dll", 1, 0, 0, 3, 0, -1},
        // Flags.
        {L"\\x.dll<TO><PROGRAMFOLDER>\\x.dll<FLAGS>overwrite,errorignore,register,attribreadonly,"
         L"attribhidden,acc64",
         L"C:\\Pkg\\x.dll", L"<PROGRAMFOLDER>\\x.dll", 0, 1, 64, 4, 0, 3},
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>REGISTERNONE,Acc32,NoUpgrade,attribhidden", L"C:\\Pkg\\x.dll",
         L"C:\\x.dll", 1, 0, 32, 1, 1, 2},
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>register32", L"C:\\Pkg\\x.dll", L"C:\\x.dll", 1, 0, 0, 2, 0,
         -1},
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>register64,unknownflag", L"C:\\Pkg\\x.dll", L"C:\\x.dll", 1,
         0, 0, 3, 0, -1},
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>attribhidden,attribnormal", L"C:\\Pkg\\x.dll", L"C:\\x.dll",
         1, 0, 0, 0, 0, 0},
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>attribnormal,attribreadonly", L"C:\\Pkg\\x.dll", L"C:\\x.dll",
         1, 0, 0, 0, 0, 1},
        // Blanks after the commas: only the first flag is recognised.
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>overwrite, errorignore, acc32", L"C:\\Pkg\\x.dll",
         L"C:\\x.dll", 1, 1, 0, 0, 0, -1},
        // The flag list must come before the other markers: those cut it off.
        {L"\\x.dll<TO>C:\\x.dll<FLAGS>overwrite<NOREG>", L"C:\\Pkg\\x.dll", L"C:\\x.dll", 1, 1, 0,
         1, 0, -1},
        {L"\\x.dll<TO>C:\\x.dll<NOREG><FLAGS>overwrite", L"C:\\Pkg\\x.dll", L"C:\\x.dll", 1, 0, 0,
         1, 0, -1},
    };
    for (const auto& c : cases) {
        // The trace puts the failing line into every assertion message below, those inside
        // ExpectItem included.
        SCOPED_TRACE(testing::Message()
                     << "line: " << testing::PrintToString(std::wstring(c.line)));
        ItemsDefinition d;
        // Install is set, so Parse adds no default file line and exactly one item is expected.
        const auto items = d.Install({c.line}).Parse();
        ASSERT_EQ(items.InstallFiles.size(), 1u);
        ExpectItem(items.InstallFiles[0], c);
    }
}

// Traced: a gets the defaults (1,0). The lowercase, blank-led overwrite key and ERRORGENERATE:0
// give b (0,1), and 2.5 becomes error mode 2 for c. An empty ERRORGENERATE: value gives 0 for d.
// The last line both sets overwrite 0 and still yields item e, hence (0,0).
TEST(ItemsFiles, ErrorAndOverwriteModesFollowTheLastKeyBeforeTheLine) {
    ItemsDefinition d;
    const auto items = d.Install({L"a<TO>A", L"ERRORGENERATE:0", L"  overwrite: 1", L"b<TO>B",
                                  L"ERRORGENERATE: 2.5", L"c<TO>C", L"ERRORGENERATE:", L"d<TO>D",
                                  L"OVERWRITE:0 e<TO>E"})
                           .Parse();
    ASSERT_EQ(items.InstallFiles.size(), 5u);
    const int expected[][2] = {{1, 0}, {0, 1}, {2, 1}, {0, 1}, {0, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(items.InstallFiles[i].ErrorMode, expected[i][0]) << i;
        EXPECT_EQ(items.InstallFiles[i].OverwriteMode, expected[i][1]) << i;
    }
}

// The switch is found in lowercase after another switch; it zeroes the error modes of both real
// items, which keys set to 1 and 3, but not that of the reserved entry at index 0.
TEST(ItemsFiles, NoErrorFileSwitchClearsEveryErrorModeButTheUninstallersSlot) {
    ItemsDefinition d;
    d.context.CommandLine = L"/SILENT /noerrorfile";
    d.context.UninstallerExeName = L"Uninstall-Test.exe";
    const auto items =
        d.Install({L"ERRORGENERATE:1", L"OVERWRITE:1", L"a<TO>A", L"ERRORGENERATE:3", L"b<TO>B"})
            .Parse();
    ASSERT_EQ(items.InstallFiles.size(), 3u);
    EXPECT_EQ(items.InstallFiles[0].ErrorMode, 1);  // the uninstaller's reserved entry
    EXPECT_EQ(items.InstallFiles[1].ErrorMode, 0);
    EXPECT_EQ(items.InstallFiles[2].ErrorMode, 0);
}

// The reserved entry comes before the first file line and ignores the OVERWRITE:1 and
// ERRORGENERATE:0 keys ahead of it: its paths are empty, its error mode is 1, its overwrite mode 0
// and its attributes -1.
TEST(ItemsFiles, UninstallerSlotIsReservedAtTheFirstFileLine) {
    ItemsDefinition d;
    d.context.UninstallerExeName = L"Uninstall-Test.exe";
    const auto items =
        d.Install({L"OVERWRITE:1", L"ERRORGENERATE:0", L"\\a.exe<TO>C:\\a.exe"}).Parse();
    EXPECT_TRUE(items.UninstallerSlot);
    ASSERT_EQ(items.InstallFiles.size(), 2u);
    const FileItem& slot = items.InstallFiles[0];
    EXPECT_EQ(slot.SourcePath, L"");
    EXPECT_EQ(slot.TargetPath, L"");
    EXPECT_EQ(slot.ErrorMode, 1);
    EXPECT_EQ(slot.OverwriteMode, 0);
    EXPECT_EQ(slot.RegisterMode, 0);
    EXPECT_EQ(slot.NoUpgrade, 0);
    EXPECT_EQ(slot.Attributes, -1);
    EXPECT_EQ(items.InstallFiles[1].SourcePath, L"C:\\Pkg\\a.exe");

    // Without an uninstaller name no slot exists and the first file line sits at index 0.
    ItemsDefinition without;
    const auto plain = without.Install({L"\\a.exe<TO>C:\\a.exe"}).Parse();
    EXPECT_FALSE(plain.UninstallerSlot);
    ASSERT_EQ(plain.InstallFiles.size(), 1u);
    EXPECT_EQ(plain.InstallFiles[0].SourcePath, L"C:\\Pkg\\a.exe");
}

// The updater line is recognised by its source name without regard to case, as the uppercase
// second case shows, and yields no item.
TEST(ItemsFiles, InternetUpdaterLineIsDropped) {
    ItemsDefinition d;
    const auto items = d.Install({L"\\kvxInternetUpdater.exe<TO><PROGRAMFOLDER>\\iu.exe",
                                  L"\\a.exe<TO><PROGRAMFOLDER>\\a.exe"})
                           .Parse();
    ASSERT_EQ(items.InstallFiles.size(), 1u);
    EXPECT_EQ(items.InstallFiles[0].SourcePath, L"C:\\Pkg\\a.exe");

    // The uninstaller's entry was already reserved and keeps the list from being empty.
    ItemsDefinition withUninstaller;
    withUninstaller.context.UninstallerExeName = L"Uninstall-Test.exe";
    const auto reserved =
        withUninstaller.Install({L"\\KVXINTERNETUPDATER.EXE<TO><PROGRAMFOLDER>\\iu.exe"}).Parse();
    ASSERT_EQ(reserved.InstallFiles.size(), 1u);
    EXPECT_TRUE(reserved.UninstallerSlot);
}

TEST(ItemsFiles, WildcardLinesForTheSystemFolderEndTheRun) {
    // The fixture's system folder is C:\Windows\system32, and targets are matched to it without
    // regard to case; both system-folder placeholders are refused too, even with a subfolder after
    // them. A valid file line goes first so the missing-file error cannot be the one raised.
    const wchar_t* rejected[] = {
        L"\\sys\\*.dll<TO>c:\\windows\\SYSTEM32",
        L"\\sys\\*.dll<TO><SYSTEMFOLDER64BIT>",
        L"\\sys\\*.dll<TO><systemfolder32bit>\\x",
    };
    for (const wchar_t* line : rejected) {
        ItemsDefinition d;
        const auto error = d.Install({L"\\a.exe<TO>C:\\a.exe", line}).ParseError();
        ASSERT_TRUE(error.has_value()) << testing::PrintToString(std::wstring(line));
        EXPECT_EQ(error->message,
                  L"KVXset.dat error: You cannot use multi-file copy lines (i.e. *.*) with files "
                  L"going into the System folder.  You must list any System files one by one.");
        EXPECT_EQ(error->exitCode, 2);
    }
    // A single file into the system folder and a pattern into another folder are both accepted.
    const wchar_t* accepted[] = {
        L"\\sys\\a.dll<TO>C:\\Windows\\system32\\a.dll",
        L"\\sys\\*.dll<TO><PROGRAMFOLDER>\\sys",
    };
    for (const wchar_t* line : accepted) {
        ItemsDefinition d;
        EXPECT_FALSE(d.Install({line}).ParseError().has_value())
            << testing::PrintToString(std::wstring(line));
    }
}

// The line as a whole is trimmed, then split at the marker without regard to case. The halves keep
// their inner blanks, so a.cfg's From ends in a blank and its To starts with one. Unmarked and
// empty lines yield nothing, and the \\srv From loses only one of its two leading backslashes.
TEST(ItemsUpgradeFiles, FromAndToLoseOneLeadingBackslashButAreNotTrimmed) {
    ItemsDefinition d;
    const auto items =
        d.UpgradeFiles({L"\\<UPGRADEFOLDER>\\user.cfg<TO>\\<PROGRAMFOLDER>\\user.cfg",
                        L"  <UPGRADEFOLDER>\\a.cfg <to> <PROGRAMFOLDER>\\a.cfg  ",
                        L"no marker here", L"", L"\\\\srv\\x<TO>y"})
            .Parse();
    ASSERT_EQ(items.UpgradeFileItems.size(), 3u);
    EXPECT_EQ(items.UpgradeFileItems[0].From, L"<UPGRADEFOLDER>\\user.cfg");
    EXPECT_EQ(items.UpgradeFileItems[0].To, L"<PROGRAMFOLDER>\\user.cfg");
    EXPECT_EQ(items.UpgradeFileItems[1].From, L"<UPGRADEFOLDER>\\a.cfg ");
    EXPECT_EQ(items.UpgradeFileItems[1].To, L" <PROGRAMFOLDER>\\a.cfg");
    EXPECT_EQ(items.UpgradeFileItems[2].From, L"\\srv\\x");
    EXPECT_EQ(items.UpgradeFileItems[2].To, L"y");
}

TEST(ItemsUpgradeFiles, WildcardForTheSystemFolderEndsTheRun) {
    ItemsDefinition d;
    const auto error =
        d.UpgradeFiles({L"<UPGRADEFOLDER>\\*.dat<TO>C:\\Windows\\System32"}).ParseError();
    ASSERT_TRUE(error.has_value());
    // Compared with the shared constant, the same text the error test spells out.
    EXPECT_EQ(error->message, definition::kWildcardSystemFileMessage);
    EXPECT_EQ(error->exitCode, 2);
}

// With ImpersonateUser on and NaNoUpgradeAdmin off, the other profile's x.cfg line differs from
// the author's and is added right after it. The y.cfg lines are equal, so no copy appears: three
// items. Either setting the other way gives only the author's two.
TEST(ItemsUpgradeFiles, OtherProfilesExpansionAddsASecondItemWhenItDiffers) {
    const std::vector<std::wstring> lines = {
        L"C:\\Users\\Admin\\AppData\\App\\x.cfg<TO><PROGRAMFOLDER>\\x.cfg",
        L"<UPGRADEFOLDER>\\y.cfg<TO><PROGRAMFOLDER>\\y.cfg",
    };
    const std::vector<std::wstring> other = {
        L"C:\\Users\\Bob\\AppData\\App\\x.cfg<TO><PROGRAMFOLDER>\\x.cfg",
        L"<UPGRADEFOLDER>\\y.cfg<TO><PROGRAMFOLDER>\\y.cfg",
    };
    struct Case {
        bool impersonate, naNoUpgradeAdmin;
        std::size_t count;
    } cases[] = {{true, false, 3}, {true, true, 2}, {false, false, 2}};
    for (const auto& c : cases) {
        ItemsDefinition d;
        d.context.ImpersonateUser = c.impersonate;
        d.context.NaNoUpgradeAdmin = c.naNoUpgradeAdmin;
        d.context.UpgradeFileLinesOtherProfile = other;
        const auto items = d.UpgradeFiles(lines).Parse();
        ASSERT_EQ(items.UpgradeFileItems.size(), c.count) << c.impersonate << c.naNoUpgradeAdmin;
        EXPECT_EQ(items.UpgradeFileItems[0].From, L"C:\\Users\\Admin\\AppData\\App\\x.cfg");
        if (c.count == 3) {
            EXPECT_EQ(items.UpgradeFileItems[1].From, L"C:\\Users\\Bob\\AppData\\App\\x.cfg");
            EXPECT_EQ(items.UpgradeFileItems[2].From, L"<UPGRADEFOLDER>\\y.cfg");
        }
    }

    // The second expansion gets the same system-folder check.
    ItemsDefinition d;
    // The author's line passes the check; the other profile's line has a wildcard in the system
    // folder and ends the run by itself.
    d.context.ImpersonateUser = true;
    d.context.UpgradeFileLinesOtherProfile = {L"C:\\Windows\\system32\\*.cfg<TO>x"};
    const auto error = d.UpgradeFiles({L"C:\\Users\\Admin\\*.cfg<TO>x"}).ParseError();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, definition::kWildcardSystemFileMessage);
}

}  // namespace
