/*
 * Checks the item sections other than the registry: uninstall files, uninstall run programs, run
 * programs, disclaimer and publisher info. It also covers how Parse behaves when a section is
 * missing and when there is no upgrade folder. Each test fills an ItemsDefinition through its
 * chainable section methods and reads the InstallItems that Parse returns. The last test also
 * counts the fixture's lines afterwards, because lines are emptied in place there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "items_fixture.h"

namespace {

using items_test::ItemsDefinition;

TEST(ItemsUninstallFiles, KeepLinesAndExtraLines) {
    ItemsDefinition d;
    // KEEP: lines, in any letter case, give the trimmed path after the colon. Every other
    // non-empty line goes, trimmed, to the extra list, including one where KEEP: does not start
    // the line.
    const auto items =
        d.UninstallFiles({L"KEEP: <PROGRAMFOLDER>\\user.dat ", L"keep:C:\\x.ini", L"",
                          L"  <PROGRAMFOLDER>\\cache  ", L"note KEEP:not at the start"})
            .Parse();
    EXPECT_EQ(items.KeepFiles,
              (std::vector<std::wstring>{L"<PROGRAMFOLDER>\\user.dat", L"C:\\x.ini"}));
    EXPECT_EQ(
        items.ExtraUninstallFiles,
        (std::vector<std::wstring>{L"<PROGRAMFOLDER>\\cache", L"note KEEP:not at the start"}));
}

TEST(ItemsUninstallFiles, TenKeepLinesAreAllowed) {
    std::vector<std::wstring> lines;
    // All ten keep lines come back; none is dropped.
    for (int i = 0; i < 10; ++i) lines.push_back(L"KEEP:f" + std::to_wstring(i));
    ItemsDefinition d;
    EXPECT_EQ(d.UninstallFiles(lines).Parse().KeepFiles.size(), 10u);
}

TEST(ItemsUninstallRunPrograms, NonEmptyLinesTrimmed) {
    ItemsDefinition d;
    // Blank lines are skipped and the rest trimmed; the leading backslash of \x.exe stays here,
    // unlike in run programs.
    const auto items =
        d.UninstallRunPrograms({L"  <PROGRAMFOLDER>\\cleanup.exe /all ", L"", L"\\x.exe"}).Parse();
    EXPECT_EQ(items.UninstallRunPrograms,
              (std::vector<std::wstring>{L"<PROGRAMFOLDER>\\cleanup.exe /all", L"\\x.exe"}));
}

TEST(ItemsRunPrograms, CommandWaitAndRunAsStandardUser) {
    // A single leading backslash is removed from the command, but a UNC path keeps its double one.
    // <NOWAIT> and <NARUNASNA> are found at the end in any letter case and order, and are cut off
    // together with the blanks before them. Wait is true unless <NOWAIT> is given.
    struct Case {
        const wchar_t* line;
        const wchar_t* command;
        bool wait, naRunAsNa;
    } cases[] = {
        {L"\\setup\\post.exe /q", L"setup\\post.exe /q", true, false},
        {L"\\\\server\\share\\x.exe<NOWAIT>", L"\\\\server\\share\\x.exe", false, false},
        {L" <PROGRAMFOLDER>\\a.exe -r <NARUNASNA><nowait>", L"<PROGRAMFOLDER>\\a.exe -r", false,
         true},
        {L"C:\\a.exe<NARUNASNA>", L"C:\\a.exe", true, true},
    };
    for (const auto& c : cases) {
        ItemsDefinition d;
        // The trailing blank line must not give a second program.
        const auto items = d.RunPrograms({c.line, L"  "}).Parse();
        ASSERT_EQ(items.RunPrograms.size(), 1u) << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(items.RunPrograms[0].Command, c.command);
        EXPECT_EQ(items.RunPrograms[0].Wait, c.wait);
        EXPECT_EQ(items.RunPrograms[0].NaRunAsNa, c.naRunAsNa);
    }
}

TEST(ItemsDisclaimer, InlineTextAndSettings) {
    ItemsDefinition d;
    const auto items =
        d.Disclaimer({L"DISCLAIMERTYPE:1", L"TEXTTYPE: 2", L"Line one", L"", L"  Line three  "})
            .Parse();
    EXPECT_EQ(items.DisclaimerText, L"Line one\r\n\r\nLine three\r\n");
    EXPECT_EQ(items.DisclaimerType, 1);
    EXPECT_EQ(items.TextType, 2);
    EXPECT_EQ(items.DisclaimerFile, L"");

    // With no disclaimer lines at all, the disclaimer type is -1 and the text type 0.
    ItemsDefinition none;
    const auto empty = none.Parse();
    EXPECT_EQ(empty.DisclaimerText, L"");
    EXPECT_EQ(empty.DisclaimerType, -1);
    EXPECT_EQ(empty.TextType, 0);
    EXPECT_EQ(empty.DisclaimerFile, L"");
}

TEST(ItemsDisclaimer, FileForTheActiveLanguageElseTheDefault) {
    // The file comes from the line whose language matches LanguageName in any letter case,
    // wherever that line stands, else from the DEFAULT line, else it is empty. A blank before
    // <USE> keeps German from matching, and the blank after <USE> stays in the file name.
    struct Case {
        const wchar_t* language;
        std::vector<std::wstring> lines;
        const wchar_t* file;
    } cases[] = {
        {L"German", {L"DEFAULT<USE>eula.txt", L"GERMAN<USE>eula-de.txt"}, L"eula-de.txt"},
        {L"German", {L"german<use>eula-de.txt", L"Default<USE>eula.txt"}, L"eula-de.txt"},
        {L"French", {L"DEFAULT<USE>eula.txt", L"GERMAN<USE>eula-de.txt"}, L"eula.txt"},
        // The language is compared as written, the file name kept as written.
        {L"German", {L"German <USE>eula-de.txt", L"DEFAULT<USE> eula.txt"}, L" eula.txt"},
        {L"German", {L"GERMAN<USE>eula-de.txt"}, L"eula-de.txt"},
        {L"French", {L"GERMAN<USE>eula-de.txt"}, L""},
    };
    for (const auto& c : cases) {
        ItemsDefinition d;
        d.context.LanguageName = c.language;
        const auto items = d.Disclaimer(c.lines).Parse();
        EXPECT_EQ(items.DisclaimerFile, c.file) << testing::PrintToString(c.lines);
        EXPECT_EQ(items.DisclaimerText, L"");  // "<USE>" lines are no text
    }
}

TEST(ItemsPublisher, ValuesAndTheAuthoringToolsSamples) {
    ItemsDefinition d;
    // Each value is trimmed after its colon.
    const auto items =
        d.PublisherInfo({L"PUBLISHER: Acme Corp", L"PUBLISHERURL:http://acme.example/",
                         L"SUPPORTURL: http://acme.example/help "})
            .Parse();
    EXPECT_EQ(items.Publisher, L"Acme Corp");
    EXPECT_EQ(items.PublisherUrl, L"http://acme.example/");
    EXPECT_EQ(items.SupportUrl, L"http://acme.example/help");

    // These three sample values all come back empty.
    ItemsDefinition samples;
    const auto cleared =
        samples
            .PublisherInfo({L"PUBLISHER:My Company", L"PUBLISHERURL:http://WWW.YourWebSite.com/",
                            L"SUPPORTURL:https://www.yoursupportwebsite.com/help"})
            .Parse();
    EXPECT_EQ(cleared.Publisher, L"");
    EXPECT_EQ(cleared.PublisherUrl, L"");
    EXPECT_EQ(cleared.SupportUrl, L"");

    // A lower-case key is still read, and the value somebody is also cleared to empty.
    ItemsDefinition somebody;
    EXPECT_EQ(somebody.PublisherInfo({L"publisher:somebody"}).Parse().Publisher, L"");
}

TEST(ItemsSections, MissingSectionsGiveEmptyLists) {
    ItemsDefinition d;
    // Links gets a range whose end lies before its start. Its list comes out empty while the other
    // sections still parse, with InstallFiles keeping its one item.
    d.sections.Links = {7, 0};  // an end tag that was never found
    const auto items = d.Parse();
    EXPECT_EQ(items.InstallFiles.size(), 1u);
    EXPECT_TRUE(items.Links.empty());
    EXPECT_TRUE(items.UpgradeFileItems.empty());
    EXPECT_TRUE(items.RunPrograms.empty());
    EXPECT_TRUE(items.KeepFiles.empty());
    EXPECT_EQ(items.Publisher, L"");
}

TEST(ItemsSections, LinesNeedingAnAbsentUpgradeFolderAreEmptiedInPlace) {
    // Runs once with an upgrade folder and once without. With one, every line is parsed as
    // written. Without one, each line naming <UPGRADEFOLDER> in any letter case is emptied before
    // parsing, so its item vanishes.
    for (bool noUpgradeFolder : {false, true}) {
        ItemsDefinition d;
        d.context.NoUpgradeFolder = noUpgradeFolder;
        d.Install({L"\\a.exe<TO><PROGRAMFOLDER>\\a.exe", L"\\b.exe<TO><UPGRADEFOLDER>\\b.exe"})
            .UpgradeFiles({L"<upgradefolder>\\u.cfg<TO><PROGRAMFOLDER>\\u.cfg"})
            .Links({L"<UPGRADEFOLDER>\\b.exe<LOCATION>DESKTOPALL<NAME>B"})
            .Registry({L"CREATEKEY:HKCU\\<UPGRADEFOLDER>"})
            .Disclaimer({L"See <UPGRADEFOLDER>"})
            .RunPrograms({L"<UPGRADEFOLDER>\\b.exe"})
            .PublisherInfo({L"PUBLISHER:<UPGRADEFOLDER>"});
        const auto items = d.Parse();
        const std::size_t kept = noUpgradeFolder ? 0 : 1;
        EXPECT_EQ(items.InstallFiles.size(), 1 + kept);
        EXPECT_EQ(items.UpgradeFileItems.size(), kept);
        EXPECT_EQ(items.Links.size(), kept);
        EXPECT_EQ(items.CreateKeyStatements.size(), kept);
        EXPECT_EQ(items.RunPrograms.size(), kept);
        // The emptied disclaimer line still counts as a line and gives a lone CRLF.
        EXPECT_EQ(items.DisclaimerText, noUpgradeFolder ? L"\r\n" : L"See <UPGRADEFOLDER>\r\n");
        EXPECT_EQ(items.Publisher, L"<UPGRADEFOLDER>");  // publisher lines are never emptied
        const std::size_t emptied =
            static_cast<std::size_t>(std::count(d.lines.begin(), d.lines.end(), std::wstring()));
        // Six lines are emptied: install b.exe, the upgrade file, the link, the registry line, the
        // disclaimer and the run program; the publisher line is left. The seven blank separator
        // lines are counted in both runs.
        EXPECT_EQ(emptied, noUpgradeFolder ? 6u + 7u : 7u);  // 7 blank separator lines
    }
}

}  // namespace
