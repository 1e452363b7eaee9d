/*
 * These tests check FileExists, WriteTest and DescribeEncoding against a real temporary folder.
 * Two helpers list what a folder holds and find a drive letter the system lacks, so the failure
 * cases do not depend on the machine's disks. WriteTest runs in each of its three modes and must
 * leave the folder as it found it. That covers folders it made along the way and stray entries
 * from an earlier test, while a folder that existed beforehand is kept.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "base/handles.h"
#include "fileio/file_checks.h"
#include "fileio_test_support.h"

namespace {

using namespace fileio;
using fileio_test::B;
using fileio_test::Exists;
using fileio_test::TempFolder;
using fileio_test::WriteRaw;

// The . and .. entries are skipped. A folder that cannot be opened gives an empty list.
std::vector<std::wstring> FolderContents(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

// A drive letter that this system does not have.
std::wstring MissingDrive() {
    const DWORD drives = ::GetLogicalDrives();
    // The search runs from Z down to D and takes the first letter whose bit in the
    // GetLogicalDrives mask is clear. A, B and C are never returned.
    for (int letter = 'Z' - 'A'; letter >= 3; --letter) {
        if (!(drives & (1u << letter))) return std::wstring(1, static_cast<wchar_t>(L'A' + letter)) + L":";
    }
    return L"";
}

constexpr WriteTestMode kModes[] = {WriteTestMode::Subfolder, WriteTestMode::File, WriteTestMode::Both};

// A wildcard counts as existing when something matches it. A folder counts with or without a
// trailing backslash. A file under a missing folder does not exist.
TEST(FileioFileExists, FilesFoldersAndWhatIsNotThere) {
    TempFolder temp;
    WriteRaw(temp / L"present.txt", "x");
    struct Case {
        std::wstring path;
        bool exists;
    };
    const Case cases[] = {
        {temp / L"present.txt", true},
        {temp.path(), true},
        {temp.path() + L"\\", true},
        {temp / L"pres*.txt", true},
        {temp / L"absent.txt", false},
        {temp / L"abs*.txt", false},
        {temp / L"missing\\present.txt", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.path, true), c.exists) << c.path;
    }
}

TEST(FileioFileExists, FileHeldByAnotherProgramExists) {
    TempFolder temp;
    const std::wstring path = temp / L"held.txt";
    WriteRaw(path, "x");
    // The handle is opened with share mode 0 and stays open until the test ends, so FileExists
    // runs while no one else may open the file.
    base::FileHandle held(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    EXPECT_TRUE(FileExists(path, true));
}

TEST(FileioFileExists, LongPath) {
    TempFolder temp;
    std::wstring folder = temp.path();
    for (int i = 0; i < 3; ++i) {
        folder += L"\\" + std::wstring(90, L'q');
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    }
    const std::wstring path = folder + L"\\file.txt";
    WriteRaw(path, "x");
    EXPECT_TRUE(FileExists(path, true));
    EXPECT_FALSE(FileExists(folder + L"\\other.txt", true));
}

TEST(FileioWriteTest, WritableFolderLeavesNothingBehind) {
    TempFolder temp;
    for (WriteTestMode mode : kModes) {
        EXPECT_TRUE(WriteTest(temp.path(), mode, true)) << static_cast<int>(mode);
        EXPECT_TRUE(WriteTest(temp.path() + L"\\", mode, true)) << static_cast<int>(mode);
        // Across all three modes, and with or without a trailing backslash, no test file or folder
        // is left behind.
        EXPECT_TRUE(FolderContents(temp.path()).empty()) << static_cast<int>(mode);
    }
}

TEST(FileioWriteTest, FoldersMadeForTheTestAreRemovedAgain) {
    TempFolder temp;
    for (WriteTestMode mode : kModes) {
        // All three missing levels are created for the test and then removed, so not even the top
        // one remains.
        EXPECT_TRUE(WriteTest(temp / L"new\\deeper\\deepest", mode, true)) << static_cast<int>(mode);
        EXPECT_FALSE(Exists(temp / L"new")) << static_cast<int>(mode);
    }
    // A folder that was there before stays.
    ASSERT_TRUE(::CreateDirectoryW((temp / L"kept").c_str(), nullptr));
    EXPECT_TRUE(WriteTest(temp / L"kept\\new", WriteTestMode::Both, true));
    EXPECT_TRUE(Exists(temp / L"kept"));
    EXPECT_FALSE(Exists(temp / L"kept\\new"));
}

// Entries with these names, left in the folder before the test, are removed by it.
TEST(FileioWriteTest, LeftOversOfAnEarlierTestAreRemoved) {
    TempFolder temp;
    WriteRaw(temp / L"kdjkfjpop76.dat", "old");
    ASSERT_TRUE(::CreateDirectoryW((temp / L"1928283Test").c_str(), nullptr));
    EXPECT_TRUE(WriteTest(temp.path(), WriteTestMode::Both, true));
    EXPECT_TRUE(FolderContents(temp.path()).empty());
}

TEST(FileioWriteTest, UnwritablePlaces) {
    const std::wstring drive = MissingDrive();
    ASSERT_FALSE(drive.empty());
    TempFolder temp;
    WriteRaw(temp / L"a-file", "x");
    for (WriteTestMode mode : kModes) {
        EXPECT_FALSE(WriteTest(drive + L"\\", mode, true)) << static_cast<int>(mode);
        EXPECT_FALSE(WriteTest(drive + L"\\setup\\test", mode, true)) << static_cast<int>(mode);
        // A file where the folder should be.
        EXPECT_FALSE(WriteTest(temp / L"a-file", mode, true)) << static_cast<int>(mode);
    }
    EXPECT_EQ(FolderContents(temp.path()), std::vector<std::wstring>{L"a-file"});
}

// The same file is rewritten for each case. FF FE 00 00 is reported as UNICODE-LITTLE here, while
// RecognizeMark reads it as UTF-32 LE. A cut-short UTF-8 mark counts as ANSI, and a file that is
// absent gives an empty description.
TEST(FileioDescribeEncoding, ByTheFirstBytes) {
    TempFolder temp;
    struct Case {
        fileio::Bytes bytes;
        const wchar_t* description;
    };
    const Case cases[] = {
        {B({0xFF, 0xFE, 0x41, 0x00}), L"UNICODE-LITTLE"},
        {B({0xFF, 0xFE, 0x00, 0x00}), L"UNICODE-LITTLE"},
        {B({0xFE, 0xFF}), L"UNICODE-BIG"},
        {B({0xEF, 0xBB, 0xBF, 0x41}), L"UTF-8"},
        {B({0xEF, 0xBB}), L"ANSI"},
        {B("plain"), L"ANSI"},
        {{}, L"ANSI"},
    };
    for (const Case& c : cases) {
        WriteRaw(temp / L"described.txt", c.bytes);
        EXPECT_EQ(DescribeEncoding(temp / L"described.txt", true), c.description);
    }
    EXPECT_EQ(DescribeEncoding(temp / L"absent.txt", true), L"");
}

}  // namespace
