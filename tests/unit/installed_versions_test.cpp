// The pure parts of installed-version handling: reading an uninstall
// string, matching display names, the wait limits by record size, the
// carried-file list's lines, upgrade item paths and the old registry lines
// an upgrade takes over; and the journal's record of a carried file.
#include <gtest/gtest.h>

#include "engine/detection.h"
#include "engine/upgrade_carry.h"
#include "engine/upgrade_old_version.h"
#include "journal/journal_file.h"
#include "records/installed_products.h"

namespace {

// Own uninstall strings name the uninstaller and then the definition file, quoted or bare; an
// uppercase .EXE still matches, and a trailing /AUTO belongs to neither path. An MsiExec command
// or another product's uninstaller yields no value.
TEST(InstalledVersions, OwnUninstallStringsGiveTheirTwoPaths) {
    struct Case {
        const wchar_t* command;
        bool own;
        const wchar_t* uninstaller;
        const wchar_t* definition;
    } cases[] = {
        {LR"("C:\Program Files\App\Uninstall-App.exe" "C:\Program Files\App\KVXun.dat")", true,
         LR"(C:\Program Files\App\Uninstall-App.exe)", LR"(C:\Program Files\App\KVXun.dat)"},
        {LR"(C:\App\Uninstall-App.EXE C:\App\kvxun3.dat /AUTO)", true, LR"(C:\App\Uninstall-App.EXE)",
         LR"(C:\App\kvxun3.dat)"},
        {LR"(MsiExec.exe /X{12345678-1234-1234-1234-123456789012})", false, L"", L""},
        {LR"("C:\Other\unins000.exe")", false, L"", L""},
    };
    for (const Case& c : cases) {
        const auto paths = records::ParseOwnUninstallString(c.command);
        // ASSERT ends the whole test at the first case whose presence is wrong, so later cases go
        // unchecked; the streamed command tells which one failed.
        ASSERT_EQ(paths.has_value(), c.own) << testing::PrintToString(std::wstring(c.command));
        if (!paths) continue;
        EXPECT_EQ(paths->uninstallerPath, c.uninstaller);
        EXPECT_EQ(paths->definitionPath, c.definition);
    }
}

// The wanted name is trimmed and compared without case against the start of the display name, so "
// myapp " matches "MyApp 2.0". A name carrying " - Update: " is refused even though it starts
// right, a name found later in the string is refused, and an empty wanted name matches nothing.
TEST(InstalledVersions, DisplayNamesMatchByTheirStartButNeverAsAPatchEntry) {
    EXPECT_TRUE(records::DisplayNameMatches(L"MyApp 2.0", L"  myapp "));
    EXPECT_TRUE(records::DisplayNameMatches(L"MyApp", L"MyApp"));
    EXPECT_FALSE(records::DisplayNameMatches(L"MyApp 2.0 - Update: MyApp Fix 1", L"MyApp"));
    EXPECT_FALSE(records::DisplayNameMatches(L"Other MyApp", L"MyApp"));
    EXPECT_FALSE(records::DisplayNameMatches(L"MyApp", L""));
}

// In every row the upgrade limit is the removal limit less 180, e.g. 7000 bytes give 240 and 60. A
// missing size gives 315 and 135, the same as the 35001 to 69999 band, and the next step comes at
// exactly 70000.
TEST(InstalledVersions, WaitLimitsFollowTheRecordsSize) {
    const struct {
        std::optional<std::int64_t> bytes;
        int removal, upgrade;
    } cases[] = {
        {std::nullopt, 315, 135}, {7000, 240, 60},      {8000, 255, 75},     {10001, 275, 95},
        {20000, 300, 120},        {35001, 315, 135},    {69999, 315, 135},   {70000, 335, 155},
        {100000, 360, 180},       {150000, 410, 230},   {300000, 500, 320},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::UninstallWaitLimit(c.bytes), c.removal) << c.bytes.value_or(-1);
        EXPECT_EQ(engine::OldUninstallerTimeout(c.bytes, 0), c.upgrade) << c.bytes.value_or(-1);
    }
    // A non-zero second argument lengthens the upgrade limit: 2 at 20000 bytes gives 190 where 0
    // gave 120.
    EXPECT_EQ(engine::OldUninstallerTimeout(20000, 2), 190);
}

TEST(InstalledVersions, CarriedFileLinesReadBackWhole) {
    // Fields are temp file, target, original source and original uninstall line; the empty last
    // field leaves its marker out of the text below.
    const engine::CarriedFileLine line{LR"(C:\T\KVXUpgradeTemp\3.dat)", LR"(C:\New\data.mdb)", LR"(C:\Old\data.mdb)", L""};
    const std::wstring text = engine::CarriedFileText(line);
    EXPECT_EQ(text, LR"(C:\T\KVXUpgradeTemp\3.dat<TO>C:\New\data.mdb<ORIGSOURCE>C:\Old\data.mdb)");
    const auto back = engine::ParseCarriedFileLine(text + L"<ORIGREM>C:\\Old\\data.mdb");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tempFile, line.tempFile);
    EXPECT_EQ(back->target, line.target);
    EXPECT_EQ(back->originalSource, line.originalSource);
    EXPECT_EQ(back->originalUninstallLine, LR"(C:\Old\data.mdb)");
    // A line without <TO>, or one starting at <ORIGSOURCE> with the markers out of order, gives no
    // value.
    EXPECT_FALSE(engine::ParseCarriedFileLine(L"MyApp 2.0"));
    EXPECT_FALSE(engine::ParseCarriedFileLine(LR"(<ORIGSOURCE>C:\a<TO>C:\b)"));
}

// A bare or backslash-led name joins the folder with exactly one backslash; drive-rooted and UNC
// paths come back untouched, as does a path already in the folder.
TEST(InstalledVersions, UpgradeItemPathsAreMadeWholeInTheirFolder) {
    const std::wstring folder = LR"(C:\Old)";
    EXPECT_EQ(engine::UpgradePathIn(folder, L"data.txt"), LR"(C:\Old\data.txt)");
    EXPECT_EQ(engine::UpgradePathIn(folder, LR"(\data.txt)"), LR"(C:\Old\data.txt)");
    EXPECT_EQ(engine::UpgradePathIn(folder, LR"(D:\x.txt)"), LR"(D:\x.txt)");
    EXPECT_EQ(engine::UpgradePathIn(folder, LR"(\\server\share\x.txt)"), LR"(\\server\share\x.txt)");
    EXPECT_EQ(engine::UpgradePathIn(folder, LR"(C:\Old\x.txt)"), LR"(C:\Old\x.txt)");
}

TEST(InstalledVersions, TheOldRegistryLinesLeaveOutTheOldEntrysRemoval) {
    // Only the DELETEVALUE survives: the DELETEKEY of the old version's Uninstall entry is
    // dropped, the blank line goes, and the DELETEKEY after </REGISTRY> lies outside the section.
    const auto record = journal::ParseInstalledRecord(
        L"<PROGRAMINFO>\r\nNAME:MyApp\r\n</PROGRAMINFO>\r\n<REGISTRY>\r\n"
        L"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyApp 1.0\r\n"
        L"DELETEVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\MyApp<VALUE>Setting\r\n\r\n</REGISTRY>\r\n"
        L"DELETEKEY:HKEY_CURRENT_USER\\Software\\Outside\r\n");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(engine::OldRegistryLinesOf(*record),
              std::vector<std::wstring>{L"DELETEVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\MyApp<VALUE>Setting"});
}

TEST(InstalledVersions, ACarriedFileIsKeptInTheJournalFile) {
    // The original path goes in path and the temp copy in data; rollbackOnly is set to check that
    // the flag survives the written line.
    journal::Change change{journal::ChangeKind::FileCarried, LR"(C:\Old\data.txt)", LR"(C:\T\KVXUpgradeTemp\1.dat)"};
    change.rollbackOnly = true;
    std::wstring text;
    // Header lines are joined with CRLF as in a written journal and add no change of their own, so
    // exactly one change comes back.
    for (const std::wstring& line : journal::HeaderLines(L"MyApp", L"C:\\log.txt")) text += line + L"\r\n";
    text += journal::RecordLine(change) + L"\r\n";
    const auto file = journal::ParseJournalFile(text);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->changes.size(), 1u);
    EXPECT_EQ(file->changes[0].kind, journal::ChangeKind::FileCarried);
    EXPECT_EQ(file->changes[0].path, change.path);
    EXPECT_EQ(file->changes[0].data, change.data);
    EXPECT_TRUE(file->changes[0].rollbackOnly);
}

}  // namespace
