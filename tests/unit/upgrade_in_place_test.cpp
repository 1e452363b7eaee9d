// An upgrade's edit of the old records in a folder of its own: the old
// record and a patch's that it runs, a user's file kept in place, the
// records replaced, taken back as a rollback does, and what carries over
// once the old version is gone.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "engine/upgrade_in_place.h"
#include "fileio_test_support.h"
#include "journal/undo.h"
#include "log_lines.h"

namespace {

using definition::UpgradeMode;

using log_lines::Has;
using log_lines::Joined;

definition::FileItem Install(std::wstring source, std::wstring target, int noUpgrade = 0) {
    definition::FileItem item;
    item.SourcePath = std::move(source);
    item.TargetPath = std::move(target);
    item.NoUpgrade = noUpgrade;
    return item;
}

class InPlaceUpgradeTest : public testing::Test {
protected:
    // Each test gets a fresh root holding P, P\Data and Temp, and a user file notes.txt. KVXun.dat
    // lists app.exe and notes.txt, lists Data and P as created folders, and runs the patch's
    // record KVXun1.dat. KVXun1.dat lists notes.txt and one file of its own. Both records are made
    // hidden and read-only, so the tests can check that replacing and restoring keep those
    // attributes.
    void SetUp() override {
        program = root / L"P";
        temp = root / L"Temp";
        for (const std::wstring& folder : {program, program + L"\\Data", temp}) ::CreateDirectoryW(folder.c_str(), nullptr);
        notes = program + L"\\Data\\notes.txt";
        fileio_test::WriteRaw(notes, "the user's own");
        const std::string header = "****\r\n*(Created with KVX Setup 8.2 - x)  *\r\n<PROGRAMINFO>\r\nNAME:App\r\n"
                                   "INSTALLEDPATH:" + Narrow(program) + "\r\n</PROGRAMINFO>\r\n";
        main = header + "<UNINSTALLFILES>\r\n" + Narrow(program) + "\\app.exe\r\n" + Narrow(notes) +
               "\r\n--SETUPCREATEDFOLDERSFLAG--\r\n" + Narrow(program + L"\\Data") + "\r\n" + Narrow(program) +
               "\r\n</UNINSTALLFILES>\r\n<RUNPROGRAMS>\r\n" + Narrow(program) + "\\Uninstall-App.exe " +
               Narrow(program) + "\\KVXun1.dat /AUTO\r\n</RUNPROGRAMS>\r\n*****END OF UNINSTALL DEFINITION FILE FOR App*****\r\n";
        patch = header + "<UNINSTALLFILES>\r\n" + Narrow(notes) + "\r\n" + Narrow(program) +
                "\\fix.txt\r\n</UNINSTALLFILES>\r\n*****END OF UNINSTALL DEFINITION FILE FOR App Fix*****\r\n";
        fileio_test::WriteRaw(program + L"\\KVXun.dat", main);
        fileio_test::WriteRaw(program + L"\\KVXun1.dat", patch);
        for (const wchar_t* name : {L"\\KVXun.dat", L"\\KVXun1.dat"})
            ::SetFileAttributesW((program + name).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
        attributes = ::GetFileAttributesW((program + L"\\KVXun.dat").c_str());
        // One upgrade item keeps notes.txt where it is. The install list holds app.exe and a copy
        // of notes.txt with NoUpgrade 1.
        items.UpgradeFileItems.resize(1);
        items.UpgradeFileItems[0].From = items.UpgradeFileItems[0].To = notes;
        items.InstallFiles = {Install(L"S\\app.exe", program + L"\\app.exe"), Install(L"S\\notes.txt", notes, 1)};
    }

    // Copies each wchar_t into a char, which leaves the plain ASCII of these paths unchanged.
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    std::string Read(const std::wstring& path) const {
        const auto bytes = fileio_test::ReadRaw(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // Built from the fixture's members in the aggregate's field order. Log lines collect in `log`,
    // the journal collects what a rollback can undo, and every step of a test runs on the one
    // object built here.
    engine::InPlaceUpgrade Upgrade() {
        return {[this](const std::wstring& line) { log.push_back(line); }, journal, files, items, state, temp,
                program + L"\\KVXun.dat", program, program, L"8.2", 0, false, false};
    }

    fileio_test::TempFolder root;
    std::wstring program, temp, notes;
    std::string main, patch;
    DWORD attributes = 0;
    std::vector<std::wstring> log;
    journal::Journal journal;
    fileio::TextFiles files;
    definition::InstallItems items;
    engine::UpgradeState state;
};

TEST_F(InPlaceUpgradeTest, TheRecordsAreEditedReplacedAndTakenBackWhole) {
    engine::InPlaceUpgrade u = Upgrade();
    // An empty optional means the step succeeded.
    ASSERT_FALSE(engine::UpgradeTheFilesNoRemove(u).has_value()) << Joined(log);
    EXPECT_EQ(items.UpgradeFileItems[0].Mode, UpgradeMode::KeptByRecords) << Joined(log);
    EXPECT_EQ(items.InstallFiles[1].NoUpgrade, 2) << "the new copy gives way to the user's";
    // The patch record counts as affected because the main record runs it.
    EXPECT_EQ(state.affectedRecords, (std::vector<std::wstring>{program + L"\\KVXun.dat", program + L"\\KVXun1.dat"}));
    EXPECT_TRUE(Has(log, L" - KVXUN Handled Upgrade: " + notes + L"<TO>" + notes)) << Joined(log);
    // A file carried through the temporary area keeps its old line in the
    // new records ("<ORIGREM>").
    EXPECT_EQ(state.oldFileLines[base::UpperCase(program + L"\\app.exe")], program + L"\\app.exe");

    // The replaced records lose every notes.txt line but keep the attributes they had and the
    // patch's other file line.
    ASSERT_TRUE(engine::UpgradeOverwriteKVXUNS(u)) << Joined(log);
    for (const wchar_t* name : {L"\\KVXun.dat", L"\\KVXun1.dat"}) {
        EXPECT_EQ(Read(program + name).find(Narrow(notes) + "\r\n"), std::string::npos) << "no line of notes.txt";
        EXPECT_EQ(::GetFileAttributesW((program + name).c_str()), attributes);
    }
    EXPECT_NE(Read(program + L"\\KVXun1.dat").find("fix.txt"), std::string::npos);

    // A rollback of the run from here puts the records back as they were.
    const journal::UndoResult undone = journal::UndoChanges(journal.Changes(), {});
    EXPECT_TRUE(undone.notUndone.empty());
    EXPECT_EQ(Read(program + L"\\KVXun.dat"), main);
    EXPECT_EQ(Read(program + L"\\KVXun1.dat"), patch);
    EXPECT_EQ(::GetFileAttributesW((program + L"\\KVXun.dat").c_str()), attributes);
    EXPECT_EQ(Read(notes), "the user's own");
}

// The old uninstaller removed everything but the kept file: its folders
// that still hold it and its lines become the new version's.
TEST_F(InPlaceUpgradeTest, AfterTheOldVersionItsFoldersAndLinesCarryOver) {
    engine::InPlaceUpgrade u = Upgrade();
    ASSERT_FALSE(engine::UpgradeTheFilesNoRemove(u).has_value());
    ASSERT_TRUE(engine::UpgradeOverwriteKVXUNS(u));
    // The attributes are cleared first because DeleteFileW cannot remove a read-only file; this
    // removes the records as the old uninstaller would.
    for (const wchar_t* name : {L"\\KVXun.dat", L"\\KVXun1.dat"}) {
        ::SetFileAttributesW((program + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW((program + name).c_str());
    }
    // With the records gone for good, their journal entries are dropped so that a rollback does
    // not write them back.
    engine::ForgetReplacedRecords(u);
    EXPECT_TRUE(journal.Empty()) << "nothing of the old records for a rollback to put back";
    // The old created folders that still hold the kept file are journaled as created folders, P
    // before P\Data, so that they belong to the new version.
    engine::CollectOldCreatedFolders(u);
    // The kept file's lines are merged across both records, so notes.txt is listed only once.
    engine::CarryKeptItems(u);
    std::vector<std::wstring> folders;
    for (const journal::Change& change : journal.Changes())
        if (change.kind == journal::ChangeKind::FolderCreated) folders.push_back(change.path);
    EXPECT_EQ(folders, (std::vector<std::wstring>{program, program + L"\\Data"}));
    EXPECT_EQ(state.keptFileLines, std::vector<std::wstring>{notes}) << "listed once, though both records had it";
    // The step's temporary files in Temp no longer exist.
    EXPECT_FALSE(fileio_test::Exists(temp + L"\\kvxun-aff-1.dat"));
    EXPECT_FALSE(fileio_test::Exists(temp + L"\\kvxun-aff-1.bak"));
}

// A record that cannot be replaced (another program holds it open): the
// one replaced before it is put back, and the item goes through the
// temporary area after all.
TEST_F(InPlaceUpgradeTest, AReplacementThatFailsIsTakenBackAndTheItemGoesTheOtherWay) {
    engine::InPlaceUpgrade u = Upgrade();
    ASSERT_FALSE(engine::UpgradeTheFilesNoRemove(u).has_value());
    // Opened with read sharing only, KVXun1.dat cannot be written, replaced or deleted while the
    // handle is open.
    HANDLE held = ::CreateFileW((program + L"\\KVXun1.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle is closed before any check, so a failed expectation cannot leave the file locked
    // for the fixture's cleanup.
    const bool replaced = engine::UpgradeOverwriteKVXUNS(u);
    ::CloseHandle(held);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(items.UpgradeFileItems[0].Mode, UpgradeMode::ThroughTemp);
    EXPECT_TRUE(Has(log, L" - ERROR: Unexpected error in UpgradeOverwriteKVXUNS.")) << Joined(log);
    // KVXun.dat, which was replaced first, is back as it was, and the journal keeps nothing of the
    // failed attempt.
    EXPECT_EQ(Read(program + L"\\KVXun.dat"), main);
    EXPECT_EQ(Read(program + L"\\KVXun1.dat"), patch);
    EXPECT_TRUE(journal.Empty());
}

}  // namespace
