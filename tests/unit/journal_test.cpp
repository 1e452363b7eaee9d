// The change journal: every kind of change written and read back through its
// stored forms, the journal file a killed run leaves behind, and the undo
// that rollback and the uninstaller share.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include "base/handles.h"
#include "fileio/text_files.h"
#include "fileio_test_support.h"
#include "journal/installed_record.h"
#include "journal/journal.h"
#include "journal/undo.h"

namespace {

using journal::Change;
using journal::ChangeKind;

// Builds a Change from the three fields every record has and sets the optional ones; the defaults
// give a plain change with no view and no flags.
Change Make(ChangeKind kind, std::wstring path, std::wstring data = {}, int view = 0, bool library = false,
            bool registered = false, bool rollbackOnly = false) {
    Change c{kind, std::move(path), std::move(data)};
    c.view = view;
    c.library = library;
    c.registered = registered;
    c.rollbackOnly = rollbackOnly;
    return c;
}

// Compares all seven fields, since the round-trip tests need every one of them to survive.
bool Same(const Change& a, const Change& b) {
    return a.kind == b.kind && a.path == b.path && a.data == b.data && a.view == b.view && a.library == b.library &&
           a.registered == b.registered && a.rollbackOnly == b.rollbackOnly;
}

// One of every kind, with the characters a stored form could trip on.
std::vector<Change> EveryKind() {
    // Covers each kind with non-ASCII text, blanks, a percent sign, and a tab and line break in
    // registry data, plus both views with library and registered flags.
    return {
        Make(ChangeKind::FolderCreated, L"C:\\Programs\\日本語 Tools"),
        Make(ChangeKind::FileInstalled, L"C:\\Programs\\日本語 Tools\\a 100%.exe"),
        Make(ChangeKind::FileInstalled, L"C:\\Windows\\System32\\b.dll", {}, 64, true, true),
        Make(ChangeKind::FileInstalled, L"C:\\Windows\\SysWOW64\\c.ocx", {}, 32, true, false),
        Make(ChangeKind::ExtraFile, L"C:\\Users\\u\\Desktop\\App.lnk"),
        Make(ChangeKind::FileBackedUp, L"C:\\P\\config.ini", L"C:\\P\\OverwriteFileBackups\\1\\config.ini1", 0, false,
             false, true),
        Make(ChangeKind::FileSetAside, L"C:\\Users\\u\\Desktop\\Old.lnk", L"C:\\Temp\\KVXSetAside-1-1.lnk"),
        Make(ChangeKind::BackupIndex, L"C:\\P\\OverwriteFileBackups\\1\\ovindex.dat", {}, 0, false, false, true),
        Make(ChangeKind::ReplacedAtRestart, L"C:\\P\\busy.exe", L"C:\\ProgramData\\x\\kvxprocren1.dat"),
        Make(ChangeKind::RegistryUndo, {},
             journal::UndoSetValue(64, L"HKEY_CURRENT_USER\\Software\\A", L"Tab\tName", L"line1\r\nline2 %x%", false),
             0, false, false, true),
    };
}

TEST(Journal, EveryKindRoundTripsThroughTheJournalFile) {
    // A journal file is a KVXJOURNAL header, product and log lines, then one record line per
    // change, each ending in CRLF.
    std::wstring text = L"KVXJOURNAL:1\r\nPRODUCT:Sample 50%\r\nLOG:C:\\t\\log.txt\r\n";
    for (const Change& c : EveryKind()) text += journal::RecordLine(c) + L"\r\n";
    // An X line drops the record at the index it names: 4 is the ExtraFile shortcut, which is why
    // the expected list loses that entry.
    text += L"X\t4\r\n";  // the shortcut was never made
    const auto file = journal::ParseJournalFile(text);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->product, L"Sample 50%");
    EXPECT_EQ(file->logPath, L"C:\\t\\log.txt");
    std::vector<Change> expected = EveryKind();
    expected.erase(expected.begin() + 4);
    ASSERT_EQ(file->changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(Same(file->changes[i], expected[i])) << i;
}

TEST(Journal, ALineCutShortByAKilledProcessIsNoRecord) {
    const std::wstring whole = journal::RecordLine(Make(ChangeKind::FileInstalled, L"C:\\P\\important.dat"));
    // The last line has no line end, as a killed process would leave it; cut after 3 characters or
    // at all but one, it is not read, and only the whole record counts.
    for (std::size_t cut : {std::size_t{3}, whole.size() / 2, whole.size() - 1}) {
        const auto file = journal::ParseJournalFile(L"KVXJOURNAL:1\r\n" + whole + L"\r\n" + whole.substr(0, cut));
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->changes.size(), 1u) << cut;
    }
    // Without the header line the text is no journal at all, and parsing gives no value.
    EXPECT_FALSE(journal::ParseJournalFile(L"not a journal\r\n").has_value());
}

TEST(Journal, ABitnessOtherThan64Or32ReadsAsNone) {
    // 4294967360 is 2^32 + 64 and 4294967328 is 2^32 + 32, so they equal 64 or 32 only after
    // wrapping to 32 bits. Like 16, -64 and non-numeric text, they must read as view 0.
    for (const wchar_t* view : {L"4294967360", L"4294967328", L"16", L"-64", L"x"}) {
        const auto file =
            journal::ParseJournalFile(std::wstring(L"KVXJOURNAL:1\r\nR\tFILE\tL\t") + view + L"\tC:\\a.dll\t\t.\r\n");
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ(file->changes.size(), 1u);
        EXPECT_EQ(file->changes[0].view, 0) << testing::PrintToString(std::wstring(view));
    }
}

TEST(Journal, TheFileOnDiskHoldsEveryRecordBeforeItIsClosed) {
    fileio_test::TempFolder root;
    const std::wstring path = root / L"run.dat";
    // A change recorded before OpenFile is written once the file opens, so it is on disk although
    // it came first.
    journal::Journal j;
    j.Record(Make(ChangeKind::FolderCreated, root / L"before the file"));
    j.OpenFile(path, L"Sample", L"");
    const auto id = j.Record(Make(ChangeKind::RegistryUndo, {}, L"DELETEKEY:[32BIT]HKEY_CURRENT_USER\\Software\\A"));
    j.Record(Make(ChangeKind::FileInstalled, root / L"日本語.txt"));
    // Retracting also removes the registry record from the file, leaving two changes there.
    j.Retract(id);
    // Read while the journal still holds it open, as a second process would.
    fileio::TextFiles files;
    const auto file = journal::ParseJournalFile(files.GetContents(path, fileio::kCodePageAuto).text);
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->changes.size(), 2u);
    EXPECT_EQ(file->changes[0].path, root / L"before the file");
    EXPECT_EQ(file->changes[1].path, root / L"日本語.txt");
    // Discard deletes the file but keeps the changes in memory until they are cleared.
    j.Discard();
    EXPECT_FALSE(fileio_test::Exists(path));
    EXPECT_EQ(j.Changes().size(), 2u) << "the changes stay known until cleared";
}

// The records are written from the journal in place; what they see is what
// a copy of the changes holds.
TEST(Journal, VisitingTheChangesSeesWhatTheCopyHolds) {
    journal::Journal j;
    j.Record(Make(ChangeKind::FolderCreated, L"C:\\A"));
    // This middle record is retracted; both ForEachChange and the copy from Changes skip it and
    // keep the recording order.
    const auto id = j.Record(Make(ChangeKind::FileInstalled, L"C:\\A\\retracted.txt"));
    j.Record(Make(ChangeKind::FileInstalled, L"C:\\A\\b.txt"));
    j.Retract(id);
    std::vector<std::wstring> visited, copied;
    j.ForEachChange([&visited](const Change& change) { visited.push_back(change.path); });
    for (const Change& change : j.Changes()) copied.push_back(change.path);
    EXPECT_EQ(visited, (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\b.txt"}));
    EXPECT_EQ(visited, copied);
}

// The journal keeps a path's folder once for the changes beside it; every
// change must still come back exactly as recorded, in both orders, also
// after a rollback cleared it for a second attempt.
TEST(Journal, EveryChangeComesBackAsRecordedWhateverItsFolder) {
    std::vector<Change> recorded = EveryKind();
    // The paths probe folder sharing: the same folder in another letter case, no folder at all, a
    // folder with no file name, a leading backslash, five different folders in a row and a
    // repeated path.
    for (const wchar_t* path : {L"C:\\A\\x.txt", L"C:\\a\\y.txt", L"no folder.txt", L"C:\\A\\", L"\\lead.txt",
                                L"C:\\B\\1", L"C:\\C\\2", L"C:\\D\\3", L"C:\\E\\4", L"C:\\F\\5", L"C:\\A\\x.txt"})
        recorded.push_back(Make(ChangeKind::FileInstalled, path));
    recorded.push_back(Make(ChangeKind::RegistryUndo, {}, L"DELETEKEY:HKEY_CURRENT_USER\\Software\\A"));
    // The second attempt first fills and clears a journal, proving that Clear leaves no record or
    // folder state behind for the records that follow.
    for (int attempt = 0; attempt < 2; ++attempt) {
        journal::Journal j;
        if (attempt == 1) {
            for (const Change& c : EveryKind()) j.Record(c);
            j.Clear();
            EXPECT_TRUE(j.Empty());
        }
        std::vector<Change> expected;
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            const auto id = j.Record(recorded[i]);
            // Retracts every fifth record, at indices 3, 8, 13 and so on, so removed records fall
            // between kept ones that share folders.
            if (i % 5 == 3) j.Retract(id);
            else expected.push_back(recorded[i]);
        }
        std::vector<Change> visited, newestFirst;
        j.ForEachChange([&visited](const Change& c) { visited.push_back(c); });
        j.ForEachChangeNewestFirst([&newestFirst](const Change& c) { newestFirst.push_back(c); });
        const std::vector<Change> copied = j.Changes();
        ASSERT_EQ(visited.size(), expected.size()) << attempt;
        ASSERT_EQ(newestFirst.size(), expected.size()) << attempt;
        ASSERT_EQ(copied.size(), expected.size()) << attempt;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(Same(visited[i], expected[i])) << attempt << " " << i;
            EXPECT_TRUE(Same(copied[i], expected[i])) << attempt << " " << i;
            // ForEachChangeNewestFirst must give exactly the reverse of the recording order.
            EXPECT_TRUE(Same(newestFirst[expected.size() - 1 - i], expected[i])) << attempt << " " << i;
        }
    }
}

TEST(StoredForms, FileLinesAndBackupIndexLinesReadBackAsWritten) {
    for (const Change& c : EveryKind()) {
        if (c.kind != ChangeKind::FileInstalled) continue;
        // FileLine and ParseFileLine round-trip the path and flags; the view is checked only for
        // library files, the only ones expected to keep it.
        const Change back = journal::ParseFileLine(journal::FileLine(c));
        EXPECT_EQ(back.path, c.path);
        EXPECT_EQ(back.library, c.library);
        EXPECT_EQ(back.registered, c.registered);
        if (c.library) {
            EXPECT_EQ(back.view, c.view);
        }
    }
    // A path led by its bitness mark (an older record's system-folder file).
    const Change led = journal::ParseFileLine(L"<64BIT>C:\\Windows\\System32\\x.sys");
    EXPECT_EQ(led.path, L"C:\\Windows\\System32\\x.sys");
    EXPECT_EQ(led.view, 64);
    EXPECT_FALSE(led.library);

    // Two backup index lines joined by CRLF each give back their backup name and original path,
    // non-ASCII included.
    const auto entries = journal::ParseBackupIndex(journal::BackupIndexLine(L"a.dll1", L"C:\\W\\a.dll", true) + L"\r\n" +
                                                   journal::BackupIndexLine(L"日本.ini", L"C:\\P\\日本.ini", false));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].backupName, L"a.dll1");
    EXPECT_EQ(entries[0].originalPath, L"C:\\W\\a.dll");
    EXPECT_EQ(entries[1].originalPath, L"C:\\P\\日本.ini");
}

TEST(StoredForms, RegistrationListReadsBackItsLibrariesAndSkipsEmptyLines) {
    // The list begins with two header lines, the in-use base folder and the program id. File lines
    // follow, separated by CRLF or a bare LF, and empty lines are skipped.
    const std::wstring text = L"C:\\ProgramData\r\nSampleApp\r\n" +
                              journal::RegistrationListLine(L"C:\\W\\System32\\a.dll", true, true) + L"\r\n\r\n" +
                              journal::RegistrationListLine(L"C:\\W\\SysWOW64\\b.ocx", false, false) + L"\n" +
                              L"<YESREG>\r\n";  // a mark without a path names no file
    const auto list = journal::ParseRegistrationList(text);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->inUseBase, L"C:\\ProgramData");
    EXPECT_EQ(list->programId, L"SampleApp");
    ASSERT_EQ(list->files.size(), 2u);
    EXPECT_EQ(list->files[0].path, L"C:\\W\\System32\\a.dll");
    EXPECT_EQ(list->files[0].view, 64);
    EXPECT_TRUE(list->files[0].registered);
    EXPECT_EQ(list->files[1].path, L"C:\\W\\SysWOW64\\b.ocx");
    EXPECT_FALSE(list->files[1].registered);
    // A list holding only the first header line is rejected.
    EXPECT_FALSE(journal::ParseRegistrationList(L"C:\\ProgramData only\r\n").has_value());
}

TEST(StoredForms, RegistryUndoLinesOfEveryShapeReadBack) {
    // Each row builds a line with one writer and expects ParseUndoLine to split it into kind,
    // view, hive, subkey, value name and data. A key with no hive, such as SOFTWARE\A, reads under
    // HKEY_LOCAL_MACHINE, and raw bytes 00 and FF come back as the hex text 00FF.
    struct Case {
        std::wstring line;
        journal::UndoLine::Kind kind;
        int view;
        std::wstring hive, subkey, name, data;
    } cases[] = {
        {journal::UndoDeleteValue(32, L"HKEY_CURRENT_USER\\Software\\A", L"N"), journal::UndoLine::Kind::DeleteValue, 32,
         L"HKEY_CURRENT_USER", L"Software\\A", L"N", L""},
        {journal::UndoSetValue(64, L"SOFTWARE\\A", L"", L"abc", false), journal::UndoLine::Kind::SetValue, 64,
         L"HKEY_LOCAL_MACHINE", L"SOFTWARE\\A", L"", L"abc"},
        {journal::UndoSetRawValue(32, L"HKEY_USERS\\S", L"Bin", REG_BINARY, {0x00, 0xFF}), journal::UndoLine::Kind::SetValue,
         32, L"HKEY_USERS", L"S", L"Bin", L"00FF"},
        {journal::UndoCreateKey(64, L"HKEY_CLASSES_ROOT\\.kvx"), journal::UndoLine::Kind::CreateKey, 64,
         L"HKEY_CLASSES_ROOT", L".kvx", L"", L""},
        {journal::UndoDeleteKey(0, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Y"), journal::UndoLine::Kind::DeleteKey, 0,
         L"HKEY_LOCAL_MACHINE", L"SOFTWARE\\X\\Y", L"", L""},
        // The fonts' lines of older records carry the view in front.
        {L"[64BIT]DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\F<VALUE>Sans (TrueType)",
         journal::UndoLine::Kind::DeleteValue, 64, L"HKEY_LOCAL_MACHINE", L"SOFTWARE\\F", L"Sans (TrueType)", L""},
    };
    for (const Case& c : cases) {
        const auto u = journal::ParseUndoLine(c.line);
        ASSERT_TRUE(u.has_value()) << testing::PrintToString(c.line);
        EXPECT_EQ(u->kind, c.kind);
        EXPECT_EQ(u->view, c.view);
        EXPECT_EQ(u->hive, c.hive);
        EXPECT_EQ(u->subkey, c.subkey);
        EXPECT_EQ(u->valueName, c.name);
        EXPECT_EQ(u->data, c.data);
    }
}

// A string that the line form would cut short (blanks at the end of the
// line, a line break) is written as its bytes and comes back whole.
TEST(StoredForms, StringsTheLineCannotCarryComeBackWhole) {
    // When a string cannot be kept as text, the parsed line carries rawType REG_SZ and the data as
    // hex. When rawType is empty, the data comes back as text; either way the input must be
    // restored.
    for (const wchar_t* data : {L"ends in a blank ", L"ends in a tab\t", L"two\r\nlines", L"plain"}) {
        const auto u = journal::ParseUndoLine(journal::UndoSetValue(32, L"HKEY_CURRENT_USER\\A", L"N", data, false));
        ASSERT_TRUE(u.has_value());
        if (!u->rawType) {
            EXPECT_EQ(u->data, data);
            continue;
        }
        EXPECT_EQ(*u->rawType, static_cast<unsigned long>(REG_SZ));
        const auto bytes = journal::BytesFromHex(u->data);
        ASSERT_TRUE(bytes.has_value());
        // Building the wstring from the raw pointer relies on the decoded bytes ending in a wide
        // null.
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes->data())), data);
    }
}

// Lines an uninstaller must not act on: it would write something else than
// the installation found.
TEST(StoredForms, RegistryUndoLinesThatCannotBeUndoneAreRefused) {
    // Unknown verbs, missing markers, hex data of odd length or with a non-hex digit, and a HEX
    // type that is negative or above 32 bits are all refused.
    for (const wchar_t* line : {
             L"RENAMEKEY:HKEY_CURRENT_USER\\Software\\A",
             L"DELETEVALUE:HKEY_CURRENT_USER\\Software\\A",                      // no <VALUE>
             L"SETKEYVALUE:HKEY_CURRENT_USER\\Software\\A<VALUE>N",              // no <TO>
             L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>N<TO>0F0<TYPE>HEX(3)",       // odd digit count
             L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>N<TO>0G<TYPE>HEX(3)",        // no hexadecimal digit
             L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>N<TO>00<TYPE>HEX(-1)",
             // 2^32 + 1 would wrap round to REG_SZ.
             L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>N<TO>00<TYPE>HEX(4294967297)",
         }) {
        EXPECT_FALSE(journal::ParseUndoLine(line).has_value()) << testing::PrintToString(std::wstring(line));
    }
    // 4294967295, the largest 32-bit value, is still accepted as a type.
    const auto largest = journal::ParseUndoLine(L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>N<TO>00<TYPE>HEX(4294967295)");
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(largest->rawType, 4294967295ul);
}

class JournalUndo : public testing::Test {
protected:
    void SetUp() override {
        // The key name carries the process id, so runs in parallel processes use different keys;
        // TearDown deletes the whole key tree.
        key_ = L"Software\\KvxJournalTest" + std::to_wstring(::GetCurrentProcessId());
    }
    void TearDown() override { ::SHDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }

    static void Write(const std::wstring& path, const std::string& bytes) { fileio_test::WriteRaw(path, bytes); }
    static std::string Read(const std::wstring& path) {
        const auto bytes = fileio_test::ReadRaw(path);
        return std::string(bytes.begin(), bytes.end());
    }

    fileio_test::TempFolder root;
    std::wstring key_;
};

// A run that made a folder, backed up and replaced a file, installed a new
// one, and set a value over an old one: undone in reverse, nothing of it is
// left and the old file and value are back.
TEST_F(JournalUndo, RollbackPutsEverythingBackInReverse) {
    // Each change is recorded before it is made, the same order a real run uses, so a stopped
    // process leaves a record for every step it may have started.
    const std::wstring program = root / L"Program";
    const std::wstring backups = program + L"\\OverwriteFileBackups";
    const std::wstring original = root / L"settings.ini";
    Write(original, "the user's own");
    base::RegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    const DWORD five = 5;
    ::RegSetValueExW(key.get(), L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), sizeof five);

    journal::Journal j;
    j.Record({ChangeKind::FolderCreated, program});
    ::CreateDirectoryW(program.c_str(), nullptr);
    j.Record({ChangeKind::FolderCreated, backups});
    ::CreateDirectoryW(backups.c_str(), nullptr);
    j.Record({ChangeKind::BackupIndex, backups + L"\\ovindex.dat"});
    Write(backups + L"\\ovindex.dat", "settings.ini<TO>...");
    j.Record({ChangeKind::FileBackedUp, original, backups + L"\\settings.ini"});
    ::CopyFileW(original.c_str(), (backups + L"\\settings.ini").c_str(), FALSE);
    ::DeleteFileW(original.c_str());
    j.Record({ChangeKind::FileInstalled, original});
    Write(original, "the package's");
    j.Record({ChangeKind::FileInstalled, program + L"\\app.exe"});
    Write(program + L"\\app.exe", "new");
    // This undo line restores Count as REG_DWORD 5, written with its last argument true, after the
    // value is overwritten with a string.
    j.Record({ChangeKind::RegistryUndo, {}, journal::UndoSetValue(32, L"HKEY_CURRENT_USER\\" + key_, L"Count", L"5", true)});
    ::RegSetValueExW(key.get(), L"Count", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    // A change recorded but never made (the process ended first).
    j.Record({ChangeKind::FileInstalled, program + L"\\never.dll"});

    journal::UndoOptions options;
    // The value is reset, the files are removed, the backed-up file is put back and both folders,
    // then empty, are removed.
    const journal::UndoResult result = journal::UndoChanges(j.Changes(), options);
    EXPECT_TRUE(result.notUndone.empty());
    EXPECT_FALSE(fileio_test::Exists(program));
    EXPECT_EQ(Read(original), "the user's own");
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(::RegQueryValueExW(key.get(), L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 5u);
}

// The uninstaller's rules: kept files and patterns, its own file left for the
// clean-up copy, and a file in use is named when it cannot even wait for the
// restart.
TEST_F(JournalUndo, UninstallKeepsWhatTheRecordsKeepAndNamesWhatStays) {
    const std::wstring program = root / L"P";
    ::CreateDirectoryW(program.c_str(), nullptr);
    // Five files are created; the records name only some of them directly, and the pattern covers
    // the logs.
    for (const wchar_t* name : {L"\\a.log", L"\\b.log", L"\\user.log", L"\\app.exe", L"\\uninstall.exe"})
        Write(program + name, "x");
    journal::UndoOptions options;
    options.mode = journal::UndoMode::Uninstall;
    // The uninstaller's own file is not deleted but reported through ownFileListed.
    options.ownPath = program + L"\\uninstall.exe";
    // keptFiles wins over the *.log pattern, so user.log stays while a.log and b.log go.
    options.keptFiles = {program + L"\\user.log"};
    std::vector<Change> changes = {
        {ChangeKind::FolderCreated, program},
        {ChangeKind::FileInstalled, program + L"\\app.exe"},
        {ChangeKind::FileInstalled, program + L"\\uninstall.exe"},
        {ChangeKind::ExtraFile, program + L"\\*.log"},
        // Characters the records could not hold: nothing to find, never "removed".
        {ChangeKind::FileInstalled, root / L"?? Tools\\x.exe"},
    };
    const journal::UndoResult result = journal::UndoChanges(changes, options);
    EXPECT_TRUE(result.ownFileListed);
    EXPECT_FALSE(fileio_test::Exists(program + L"\\a.log"));
    EXPECT_FALSE(fileio_test::Exists(program + L"\\app.exe"));
    EXPECT_TRUE(fileio_test::Exists(program + L"\\user.log"));
    EXPECT_TRUE(fileio_test::Exists(program + L"\\uninstall.exe"));
    // The folder still holds user.log and uninstall.exe, so it cannot be removed and is listed in
    // foldersLeft.
    EXPECT_EQ(result.foldersLeft, std::vector<std::wstring>{program});
    EXPECT_EQ(result.notUndone, std::vector<std::wstring>{root / L"?? Tools\\x.exe"});
}

// Lines under HKEY_CURRENT_USER go to the root they are given (another
// user's hive, opened as that user) and leave this process's own keys of
// the same name alone; the other hives are not affected.
TEST_F(JournalUndo, CurrentUserLinesGoToTheHiveTheyAreGiven) {
    base::RegKey other;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\OtherUser").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, other.put(), nullptr),
              ERROR_SUCCESS);
    const std::wstring own = key_ + L"\\Program";
    // Creates the same subkey under the process's HKEY_CURRENT_USER and under the OtherUser key,
    // which is then passed as currentUserRoot.
    for (HKEY hive : {HKEY_CURRENT_USER, other.get()}) {
        base::RegKey made;
        ASSERT_EQ(::RegCreateKeyExW(hive, own.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, made.put(), nullptr),
                  ERROR_SUCCESS);
    }
    journal::UndoOptions options;
    options.mode = journal::UndoMode::Uninstall;
    // Lines naming HKEY_CURRENT_USER are applied under this root instead.
    options.currentUserRoot = other.get();
    const journal::UndoResult result =
        journal::UndoChanges({{ChangeKind::RegistryUndo, {}, L"DELETEKEY:HKEY_CURRENT_USER\\" + own}}, options);
    EXPECT_TRUE(result.notUndone.empty());
    const auto exists = [&own](HKEY hive) {
        base::RegKey key;
        return ::RegOpenKeyExW(hive, own.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
    };
    EXPECT_FALSE(exists(other.get())) << "gone from the hive it was given";
    EXPECT_TRUE(exists(HKEY_CURRENT_USER)) << "this process's own key of that name stays";
}

// A removal that stops anywhere (killed, power lost) must not leave the
// user without the file the installation overwrote: after every step the
// log reports, the file is there, first the installed one, then the user's.
TEST_F(JournalUndo, AnOverwrittenFileIsNeverMissingWhileItsOriginalIsPutBack) {
    const std::wstring program = root / L"P";
    const std::wstring backups = program + L"\\OverwriteFileBackups\\1";
    ::CreateDirectoryW(program.c_str(), nullptr);
    ::CreateDirectoryW((program + L"\\OverwriteFileBackups").c_str(), nullptr);
    ::CreateDirectoryW(backups.c_str(), nullptr);
    const std::wstring shared = root / L"shared.ini", readOnly = root / L"locked.ini";
    Write(shared, "the package's");
    // The read-only attribute makes the restore deal with an installed file that cannot be plainly
    // overwritten.
    Write(readOnly, "the package's");
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    Write(backups + L"\\shared.ini", "the user's own");
    Write(backups + L"\\locked.ini1", "the user's read-only one");
    std::vector<std::wstring> missingAt;
    journal::UndoOptions options;
    options.mode = journal::UndoMode::Uninstall;
    // Called for each log line; whenever either file is missing at that point, the line is kept,
    // and the list must stay empty.
    options.log = [&](const std::wstring& line) {
        for (const std::wstring& path : {shared, readOnly})
            if (!fileio_test::Exists(path)) missingAt.push_back(line);
    };
    // The last record spells the path in other letter case than its backup, so matching must
    // ignore case or the user's file would not come back.
    const std::vector<Change> changes = {
        {ChangeKind::FileBackedUp, shared, backups + L"\\shared.ini"},
        {ChangeKind::FileBackedUp, readOnly, backups + L"\\locked.ini1"},
        {ChangeKind::FileInstalled, readOnly},
        // Recorded in another spelling than its backup.
        {ChangeKind::FileInstalled, root / L"SHARED.INI"},
    };
    const journal::UndoResult result = journal::UndoChanges(changes, options);
    EXPECT_TRUE(result.notUndone.empty());
    EXPECT_EQ(missingAt, std::vector<std::wstring>{});
    EXPECT_EQ(Read(shared), "the user's own");
    EXPECT_EQ(Read(readOnly), "the user's read-only one");
    // The backup is moved into place, not copied.
    EXPECT_FALSE(fileio_test::Exists(backups + L"\\shared.ini")) << "the backup became the file";
    EXPECT_FALSE(fileio_test::Exists(backups + L"\\locked.ini1"));

    // Run again, as after a kill: the originals back in place stay.
    EXPECT_TRUE(journal::UndoChanges(changes, options).notUndone.empty());
    // Running again finds the originals in place and no backups, reports nothing left undone and
    // leaves the files unchanged.
    EXPECT_EQ(Read(shared), "the user's own");
    EXPECT_EQ(Read(readOnly), "the user's read-only one");
}

TEST(InstalledRecordChanges, RemovalOrderFilesRegistryBackupsThenFolders) {
    // A small installed record: program info with the install path, an overwrite folder number,
    // files and created folders split by the flag line, one registry line and an extra folder to
    // remove.
    const auto record = journal::ParseInstalledRecord(
        L"<PROGRAMINFO>\r\nNAME:A\r\nREMPROGFOLDER:1\r\nINSTALLEDPATH:C:\\P\r\n</PROGRAMINFO>\r\n"
        L"<MISCELLANEOUS>\r\nOVFOLDERNUM:1\r\n</MISCELLANEOUS>\r\n<UNINSTALLFILES>\r\nC:\\P\\b.txt\r\nC:\\P\\a.txt\r\n"
        L"--SETUPCREATEDFOLDERSFLAG--\r\nC:\\P\\sub\r\n</UNINSTALLFILES>\r\n<REGISTRY>\r\nDELETEKEY:HKEY_CURRENT_USER\\S\\A\r\n"
        L"</REGISTRY>\r\n<REMOVEPROGRAMFOLDERS>\r\nC:\\Q\r\n</REMOVEPROGRAMFOLDERS>\r\n");
    ASSERT_TRUE(record.has_value());
    // The second argument is the backup index text; its one entry becomes the change for
    // C:\W\x.ini.
    const std::vector<Change> changes = journal::RecordedChanges(*record, L"x.ini<TO>C:\\W\\x.ini\r\n");
    // Undone from the last: the files as listed, the registry, the backups,
    // then the folders from the deepest.
    std::vector<std::wstring> order;
    // Changes are undone from the last, so walking them in reverse gives the removal order;
    // registry records carry their line in data with an empty path.
    for (auto c = changes.rbegin(); c != changes.rend(); ++c) order.push_back(c->path.empty() ? c->data : c->path);
    // The files come first in listed order, then the registry line, the backed-up file and its
    // index, the backup folders, the created folders from the deepest, and the extra folder last.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"C:\\P\\b.txt", L"C:\\P\\a.txt", L"DELETEKEY:HKEY_CURRENT_USER\\S\\A",
                                                L"C:\\W\\x.ini", L"C:\\P\\OverwriteFileBackups\\1\\ovindex.dat",
                                                L"C:\\P\\OverwriteFileBackups\\1", L"C:\\P\\OverwriteFileBackups",
                                                L"C:\\P\\sub", L"C:\\P", L"C:\\Q"}));
}

}  // namespace
