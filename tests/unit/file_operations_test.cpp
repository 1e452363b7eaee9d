// The file operations of installation on a real folder: folders with their
// parents and the created-folder record, copy or move by size, a missing
// source, and backups with their index.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include <aclapi.h>

#include "base/errors.h"
#include "base/file_system.h"
#include "engine/create_folder.h"
#include "engine/file_backups.h"
#include "engine/file_copy.h"
#include "engine/file_listing.h"
#include "engine/moved_file_security.h"
#include "session/session.h"
#include "journal_test_support.h"

namespace {

// Each test works in a fresh folder under the temporary path, named with the process id, emptied
// before and removed after the test; s starts with that folder as its install folder.
class FileOperations : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"kvx-fileops-" + std::to_wstring(::GetCurrentProcessId());
        // Clears what an earlier run with the same process id may have left, so CreateDirectoryW
        // can succeed.
        base::RemoveFolderTree(root);
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
        s.InstallFolder = root;
    }
    void TearDown() override { base::RemoveFolderTree(root); }
    // CREATE_ALWAYS truncates an existing file, and closing the handle lets the code under test
    // open the file.
    void Write(const std::wstring& path, const std::string& bytes) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(h);
    }
    session::Session s;
    std::wstring root;
};

TEST_F(FileOperations, CreateFolderRecordsOnlyTheFoldersItMade) {
    definition::FileItem item;
    ASSERT_TRUE(engine::CreateFolder(s, root + L"\\a\\b\\c", &item, 0, false, false, 0));
    EXPECT_TRUE(base::FolderExists(root + L"\\a\\b\\c"));
    const auto created = [this] { return journal_test::Listed(s.journal, journal::ChangeKind::FolderCreated); };
    // Parents come first in the record, and root, which existed already, is not recorded.
    EXPECT_EQ(created(), (std::vector<std::wstring>{root + L"\\a", root + L"\\a\\b", root + L"\\a\\b\\c"}));
    // With the fifth argument true, a\d is made but not recorded, and a, which now exists, is not
    // recorded again, so the list stays at three.
    ASSERT_TRUE(engine::CreateFolder(s, root + L"\\a\\d", &item, 0, true, false, 0));
    EXPECT_EQ(created().size(), 3u) << "noRecord";
}

TEST_F(FileOperations, CreateFolderStopsAtThirtyThousandFolders) {
    // Starts the count at the limit, so the very next folder throws.
    s.run.filesDone.createdFolders = static_cast<int>(engine::kMaxCreatedFolders);
    EXPECT_THROW(engine::CreateFolder(s, root + L"\\one-too-many", nullptr, 0, false, false, 0), base::RuntimeError);
}

TEST_F(FileOperations, LargerFilesAreMovedSmallerOnesCopied) {
    Write(root + L"\\big", std::string(3000, 'b'));
    Write(root + L"\\small", std::string(10, 's'));
    // With 2000 as the last argument, the 3000-byte file is moved and the 10-byte file copied.
    EXPECT_TRUE(engine::BestFileCopy(s, root + L"\\big", root + L"\\big.out", true, false, -1, 2000));
    EXPECT_TRUE(engine::BestFileCopy(s, root + L"\\small", root + L"\\small.out", true, false, -1, 2000));
    EXPECT_FALSE(base::FileExistsPlain(root + L"\\big")) << "moved";
    EXPECT_TRUE(base::FileExistsPlain(root + L"\\small")) << "copied";
    EXPECT_EQ(engine::FileSize(root + L"\\big.out"), 3000);
    EXPECT_EQ(engine::FileSize(root + L"\\small.out"), 10);
    // Both files count toward the installed size: 3010 bytes / 1024 is about 2.94.
    EXPECT_NEAR(s.run.filesDone.installedSizeKb, 3010 / 1024.0, 1e-9);
}

// Unpacked with its own protected permissions (as in another user's
// temporary folder), a moved file ends with what its new folder hands down
// and with this process as its owner, as a copy would.  Wine keeps no
// permissions on files, so there only the call's success shows.
TEST_F(FileOperations, AMovedFileTakesItsNewFoldersPermissions) {
    const std::wstring source = root + L"\\unpacked.dll", target = root + L"\\installed.dll";
    Write(source, "MZ");
    ACL own;
    // An ACL of its header alone, with no entries; set as a protected DACL, it cuts the file off
    // from what its folder hands down.
    ASSERT_TRUE(::InitializeAcl(&own, sizeof own, ACL_REVISION));
    // Copied because SetNamedSecurityInfoW takes a non-const string.
    std::wstring name = source;
    ASSERT_EQ(::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &own, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The file's 2 bytes exceed the last argument 1, so it is moved rather than copied.
    EXPECT_TRUE(engine::BestFileCopy(s, source, target, true, false, -1, 1));
    ASSERT_FALSE(base::FileExistsPlain(source)) << "moved";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    name = target;
    ASSERT_EQ(::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &owner, nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A protected DACL would keep the folder's inherited entries out.
    EXPECT_EQ(control & SE_DACL_PROTECTED, 0) << "open to what the folder hands down";
    ::LocalFree(descriptor);
    EXPECT_TRUE(engine::TakeFolderSecurity(target));
}

TEST_F(FileOperations, MissingSourceIsAnError) {
    try {
        // The call must throw; FAIL() is reached if it returns at all, whatever it returns.
        engine::BestFileCopy(s, root + L"\\nothing", root + L"\\out", true, false, -1, 0);
        FAIL() << "a missing source must not pass as copied";
    } catch (const base::RuntimeError& e) {
        EXPECT_EQ(e.number(), engine::kFileNotFound);
    }
    // No target is left behind.
    EXPECT_FALSE(base::FileExistsPlain(root + L"\\out"));
}

TEST_F(FileOperations, SecondBackupOfTheSameNameIsNumberedAndIndexed) {
    ::CreateDirectoryW((root + L"\\x").c_str(), nullptr);
    ::CreateDirectoryW((root + L"\\y").c_str(), nullptr);
    Write(root + L"\\x\\name.dll", "first");
    Write(root + L"\\y\\name.dll", "second");
    // Both files are named name.dll, so the second backup gets name.dll1 in the same folder
    // SystemFileBackups\1.
    engine::BackupVersioned(s, root + L"\\x\\name.dll", L"name.dll", false, 0);
    engine::BackupVersioned(s, root + L"\\y\\name.dll", L"name.dll", true, 0);
    // The indexes are written here, so ovindex.dat is read only after this call.
    engine::FlushBackupIndexes(s);
    const std::wstring folder = root + L"\\SystemFileBackups\\1";
    EXPECT_TRUE(base::FileExistsPlain(folder + L"\\name.dll"));
    EXPECT_TRUE(base::FileExistsPlain(folder + L"\\name.dll1"));
    const std::wstring index = s.files.GetContents(folder + L"\\ovindex.dat", fileio::kCodePageAuto).text;
    // Each index line holds the backup name, <TO>, and the original path; the line for the call
    // with true as its fourth argument ends in <64BIT>.
    EXPECT_EQ(index, L"name.dll<TO>" + root + L"\\x\\name.dll\r\nname.dll1<TO>" + root + L"\\y\\name.dll<64BIT>\r\n");
}

TEST_F(FileOperations, OverwriteBackupsTakeTheLowestFreeFolder) {
    ::CreateDirectoryW((root + L"\\OverwriteFileBackups").c_str(), nullptr);
    ::CreateDirectoryW((root + L"\\OverwriteFileBackups\\1").c_str(), nullptr);
    ::CreateDirectoryW((root + L"\\OverwriteFileBackups\\2").c_str(), nullptr);
    Write(root + L"\\a.txt", "a");
    s.run.filesDone.overwrittenFiles = 1;
    engine::BackupOverwritten(s, root + L"\\a.txt", L"a.txt");
    engine::FlushBackupIndexes(s);
    // Folders 1 and 2 exist already, so the backup takes 3.
    EXPECT_EQ(s.run.filesDone.overwriteBackupFolder, 3);
    EXPECT_TRUE(base::FileExistsPlain(root + L"\\OverwriteFileBackups\\3\\a.txt"));
}

TEST_F(FileOperations, PatternListingGivesEachMatchingFileOnceWithItsSize) {
    Write(root + L"\\a.txt", "12345");
    Write(root + L"\\b.ini", "");
    Write(root + L"\\c.bin", "xx");
    ASSERT_TRUE(::CreateDirectoryW((root + L"\\d.txt").c_str(), nullptr));
    // "*.TXT" matches a.txt again: listed once.  The folder d.txt is no file.
    const auto files = engine::MatchingFiles(root, {L"*.txt", L"*.ini", L"*.TXT"});
    // c.bin matches none of the patterns, and a.txt comes before b.ini.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, L"a.txt");
    EXPECT_EQ(files[0].size, 5);
    EXPECT_EQ(files[1].name, L"b.ini");
    EXPECT_EQ(files[1].size, 0);
}

// A walk that keeps the files hands each folder's back whole, every name
// with its size, once; a walk that does not keep them leaves them to be
// listed again.
TEST_F(FileOperations, RecursiveListingKeepsEachFoldersFilesForOneTaking) {
    ASSERT_TRUE(::CreateDirectoryW((root + L"\\sub").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((root + L"\\empty").c_str(), nullptr));
    Write(root + L"\\a long name of a file.txt", "12345");
    Write(root + L"\\sub\\\u65e5\u672c.dat", "");
    Write(root + L"\\sub\\z", "xy");
    struct Expected {
        std::wstring folder;
        std::vector<std::pair<std::wstring, std::int64_t>> files;
    };
    const std::vector<Expected> expected = {
        {root, {{L"a long name of a file.txt", 5}}},
        {root + L"\\empty", {}},
        {root + L"\\sub", {{L"z", 2}, {L"\u65e5\u672c.dat", 0}}},  // in sorted order
    };
    // kMaxListedFolders is the folder limit, and true keeps each folder's files.
    auto folders = engine::ListFoldersRecursively(root, engine::kMaxListedFolders, true);
    ASSERT_EQ(folders.size(), expected.size());
    // The root is expected first and the other folders in no fixed order, so only those are sorted
    // by path.
    std::sort(folders.begin() + 1, folders.end(),
              [](const engine::ListedFolder& a, const engine::ListedFolder& b) { return a.path < b.path; });
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(folders[i].path, expected[i].folder);
        EXPECT_TRUE(folders[i].filesKept);
        std::vector<std::pair<std::wstring, std::int64_t>> files;
        for (const engine::ListedFile& file : folders[i].TakeFiles()) files.emplace_back(file.name, file.size);
        // Sorted as well, L"z" comes before the two CJK characters, whose code units are higher.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, expected[i].files) << i;
        // TakeFiles hands the files over and leaves none behind.
        EXPECT_TRUE(folders[i].TakeFiles().empty()) << "taken once: " << i;
    }
    // Without keeping, no folder holds files, so TakeFiles gives nothing.
    for (engine::ListedFolder& folder : engine::ListFoldersRecursively(root, engine::kMaxListedFolders, false)) {
        EXPECT_FALSE(folder.filesKept);
        EXPECT_TRUE(folder.TakeFiles().empty());
    }
}

}  // namespace
