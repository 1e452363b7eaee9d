// The pure parts of file installation: progress points, folder prefixes,
// backup names and index lines, shared-library counts, uninstall lines and
// font value names.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/create_folder.h"
#include "engine/file_backups.h"
#include "engine/file_listing.h"
#include "engine/file_phase.h"
#include "engine/fonts.h"
#include "engine/rollback.h"
#include "engine/shared_dlls.h"
#include "journal/shared_dll_count.h"
#include "journal/stored_forms.h"

namespace {

using Ints = std::vector<int>;

// ProgressPoints gives at most eleven 1-based item numbers. With eleven items or fewer, every item
// is a point. For 23 items the points fall on every second item from 1, so the eleventh point is
// 21, below 23.
TEST(FilePhaseProgress, ItemPointsNeverExceedElevenAndCoverTheList) {
    EXPECT_EQ(engine::ProgressPoints(0), Ints{});
    EXPECT_EQ(engine::ProgressPoints(3), (Ints{1, 2, 3}));
    EXPECT_EQ(engine::ProgressPoints(11), (Ints{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(engine::ProgressPoints(23), (Ints{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}));
    // The values sit on both sides of 11 and 22, where the spacing between points changes. Zero is
    // left out so that points.back() always has an element.
    for (int n : {1, 10, 11, 12, 21, 22, 100, 1001}) {
        const Ints points = engine::ProgressPoints(n);
        EXPECT_EQ(points.size(), static_cast<std::size_t>(std::min(n, 11))) << n;
        EXPECT_LE(points.back(), n);
    }
}

// The points step by the whole-number quotient of the two values. Both 8/4 and 9/4 give a step of
// 2, so both produce 1, 3, 5, 7. When the first value is smaller, each of its numbers is a point.
// A second value of zero gives no points.
TEST(FilePhaseProgress, FolderPointsSpreadTheRemainingSteps) {
    EXPECT_EQ(engine::FolderProgressPoints(3, 8), (Ints{1, 2, 3}));  // fewer folders: the rest after the loop
    EXPECT_EQ(engine::FolderProgressPoints(8, 4), (Ints{1, 3, 5, 7}));
    EXPECT_EQ(engine::FolderProgressPoints(9, 4), (Ints{1, 3, 5, 7}));
    EXPECT_EQ(engine::FolderProgressPoints(5, 0), Ints{});
}

// Each prefix ends one level deeper than the last, starting at the drive. A trailing backslash
// adds no empty last level. A UNC path starts with the server as its first prefix.
TEST(CreateFolderParts, PrefixesFromTheDriveDown) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(engine::FolderPrefixes(L"C:\\a\\b c\\d"), (V{L"C:", L"C:\\a", L"C:\\a\\b c", L"C:\\a\\b c\\d"}));
    EXPECT_EQ(engine::FolderPrefixes(L"C:\\a\\"), (V{L"C:", L"C:\\a"}));
    EXPECT_EQ(engine::FolderPrefixes(L"\\\\server\\share\\x"), (V{L"\\\\server", L"\\\\server\\share", L"\\\\server\\share\\x"}));
}

// Matching against the taken names ignores case, so NAME.DLL occupies name.dll. The number is
// appended straight after the extension.
TEST(BackupNames, SecondFileOfTheSameNameGetsANumberAndTheRestoreTakesTheNewest) {
    EXPECT_EQ(engine::FreeBackupName(L"name.dll", {}), L"name.dll");
    EXPECT_EQ(engine::FreeBackupName(L"name.dll", {L"ovindex.dat", L"NAME.DLL"}), L"name.dll1");
    EXPECT_EQ(engine::FreeBackupName(L"name.dll", {L"name.dll", L"name.dll1"}), L"name.dll2");
    EXPECT_EQ(engine::LatestBackupName(L"name.dll", {L"name.dll", L"name.dll1"}), L"name.dll1");
    // The highest numeric suffix wins, compared as a number: 10 beats 2. A suffix that is not a
    // number, such as x, is ignored.
    EXPECT_EQ(engine::LatestBackupName(L"name.dll", {L"name.dll2", L"name.dll", L"name.dll10", L"name.dllx"}),
              L"name.dll10");
    EXPECT_EQ(engine::LatestBackupName(L"a.dll", {L"name.dll"}), L"");
}

// The list is static so the captureless lambda can read it and see each reassignment. The result
// is the lowest positive number not in the list: {1, 2} gives 3, and the gap in {2} gives 1.
TEST(BackupNames, LowestFreeFolderNumber) {
    static std::vector<int> taken;
    taken = {1, 2};
    auto exists = [](const std::wstring&, int n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    EXPECT_EQ(engine::LowestFreeNumber(exists, L""), 3);
    taken = {2};
    EXPECT_EQ(engine::LowestFreeNumber(exists, L""), 1);
}

TEST(BackupIndex, LinesWithTheirTargetAndNoBitnessMark) {
    // Lines are split on CRLF. A line without <TO> is dropped. The <64BIT> mark is cut off the end
    // of the original path.
    const auto entries = journal::ParseBackupIndex(L"a.txt<TO>C:\\p\\a.txt\r\nx\r\nb.dll1<TO>C:\\w\\b.dll<64BIT>\r\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].backupName, L"a.txt");
    EXPECT_EQ(entries[0].originalPath, L"C:\\p\\a.txt");
    EXPECT_EQ(entries[1].backupName, L"b.dll1");
    EXPECT_EQ(entries[1].originalPath, L"C:\\w\\b.dll");
}

TEST(SharedDllCounts, InstallAndRemoval) {
    // mode 0: +1, or +2 for a file that was there without a count.
    EXPECT_EQ(journal::NextSharedDllCount(0, false, 0, true), 2);
    EXPECT_EQ(journal::NextSharedDllCount(0, false, 0, false), 1);
    // When a count already exists, the fourth flag no longer adds the extra one, so 3 becomes 4.
    EXPECT_EQ(journal::NextSharedDllCount(3, true, 0, true), 4);
    // mode -1: one less; nothing left removes the value.
    EXPECT_EQ(journal::NextSharedDllCount(3, true, -1, false), 2);
    // A count of 1 drops to nothing and comes back as -1, the signal to remove the value. A
    // missing value gives the same -1.
    EXPECT_EQ(journal::NextSharedDllCount(1, true, -1, false), -1);
    EXPECT_EQ(journal::NextSharedDllCount(0, false, -1, false), -1);
}

// A <64BIT> or <32BIT> mark makes the line a library and sets its view. <YESREG> or <NOREG> sets
// the registered flag. Both marks are stripped from the path.
TEST(UninstallLines, LibraryMarks) {
    const auto plain = journal::ParseFileLine(L"C:\\p\\a.txt");
    EXPECT_FALSE(plain.library);
    EXPECT_EQ(plain.path, L"C:\\p\\a.txt");
    const auto lib = journal::ParseFileLine(L"C:\\w\\b.dll<64BIT><YESREG>");
    EXPECT_TRUE(lib.library);
    EXPECT_EQ(lib.view, 64);
    EXPECT_TRUE(lib.registered);
    EXPECT_EQ(lib.path, L"C:\\w\\b.dll");
    const auto lib32 = journal::ParseFileLine(L"C:\\w\\c.ocx<32BIT><NOREG>");
    EXPECT_TRUE(lib32.library);
    EXPECT_EQ(lib32.view, 32);
    EXPECT_FALSE(lib32.registered);
    EXPECT_EQ(lib32.path, L"C:\\w\\c.ocx");
}

// A given description is used as is, and " (TrueType)" is added only if it is not already there.
// The .ttf check ignores case. With no description, the file name up to its first dot is used. A
// non-.ttf file gets no mark.
TEST(FontNames, DescriptionOrFileNameWithTrueTypeMark) {
    EXPECT_EQ(engine::FontDisplayName(L"Probe Sans", L"probe.ttf"), L"Probe Sans (TrueType)");
    EXPECT_EQ(engine::FontDisplayName(L"Probe Sans (TrueType)", L"probe.TTF"), L"Probe Sans (TrueType)");
    EXPECT_EQ(engine::FontDisplayName(L"", L"probe.bold.ttf"), L"probe (TrueType)");
    EXPECT_EQ(engine::FontDisplayName(L"", L"old.fon"), L"old");
}

TEST(PatternLists, SeveralPatterns) {
    using V = std::vector<std::wstring>;
    // Patterns are split on semicolons, surrounding spaces are trimmed, and the empty piece
    // between ;; is dropped.
    EXPECT_EQ(engine::SplitPatterns(L"*.txt; *.ini;;*.*"), (V{L"*.txt", L"*.ini", L"*.*"}));
}

}  // namespace
