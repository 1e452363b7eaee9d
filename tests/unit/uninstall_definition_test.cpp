// The uninstall definition file: its name in the program folder, its lines
// for a known installation (a golden copy, in UTF-16 LE and in ANSI), and
// the rules that decide which lines appear.
#include <gtest/gtest.h>

#include "fileio_test_support.h"
#include "engine/uninstall_definition_file.h"
#include "records/uninstall_definition_layout.h"
#include "journal/stored_forms.h"
#include "engine/patch_removal.h"
#include "session/session.h"

namespace {

using fileio_test::Bytes;
using fileio_test::ReadRaw;
using fileio_test::WriteRaw;

// The file a known installation leaves, line by line (program folder and
// accounts are filled in by the test).
const wchar_t* const kGolden[] = {
    L"****************************************************************",
    L"*UNINSTALL DEFINITION FILE                                     *",
    L"*For Sample App 2.1                                            *",
    L"*(Created with KVX Setup 8.2 - www.kvxsetup.example)               *",
    L"****************************************************************",
    L"",
    L"CORRESPONDING_UNINSTALLER_FILENAME:Uninstall-SampleApp.exe",
    L"CORRESPONDING_UNINSTALLER_FULLPATH:@\\Uninstall-SampleApp.exe",
    L"",
    L"<PROGRAMINFO>",
    L"NAME:Sample App",
    L"VERSION:2.1",
    L"TYPE:Application",
    L"MANUALUNINSTALLSUPPORT:YES",
    L"REMPROGFOLDER:1",
    L"ADMINREQ:1",
    L"USEDINSTALLMODE:100",
    L"INSTALLED_UNDER_USER:PC\\admin",
    L"LOGGEDON_USER_ACCOUNT:PC\\admin",
    L"64BITMODE:0",
    L"INSTALLEDPATH:@",
    L"</PROGRAMINFO>",
    L"",
    L"<MISCELLANEOUS>",
    L"LANGUAGE:0",
    L"LANGUAGENAME:",
    L"PROCESSCLOSEMODE:1",
    L"DISPLAYVERSION:1",
    L"PATCHESINCLUDED:PatchA,PatchB",
    L"MAINPROG:@\\app.exe",
    L"REQUIRESELEVATEDADMIN:0",
    L"UNINSTALLSHELLREFRESH:0",
    L"MODIFYRIGHTS:PC\\admin<TYPE>ADD<RIGHT>SeServiceLogonRight",
    L"ACLCUSTOMLINE:restore two",
    L"ACLCUSTOMLINE:restore one",
    L"ACLCUSTOMLINE:on uninstall",
    L"</MISCELLANEOUS>",
    L"",
    L"<UNINSTALLFILES>",
    L"@\\sub\\deep\\c.txt",
    L"@\\sub\\b.dll<32BIT><YESREG>",
    L"@\\a.exe",
    L"@\\Uninstall-SampleApp.exe",
    L"@\\extra.dat",
    L"@\\KVXLastInstallLog.txt",
    L"--SETUPCREATEDFOLDERSFLAG--",
    L"@\\sub\\deep",
    L"@\\sub",
    L"@",
    L"</UNINSTALLFILES>",
    L"",
    L"<REGISTRY>",
    L"DELETEVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\Sample<VALUE>Name",
    L"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\Sample App 2.1",
    L"</REGISTRY>",
    L"",
    L"<RUNPROGRAMS>",
    L"@\\app.exe /cleanup",
    L"</RUNPROGRAMS>",
    L"",
    L"*****END OF UNINSTALL DEFINITION FILE FOR Sample App 2.1*****",
};

// Checks the byte order mark against the expected encoding before splitting: with utf16 true the
// bytes must begin FF FE, and with false they must not. The CR LF split then yields the same wide
// lines from either encoding, so both rounds compare against one golden list.
std::vector<std::wstring> Lines(const Bytes& bytes, bool utf16) {
    EXPECT_EQ(utf16, bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) << "UTF-16 LE mark first, only then";
    return fileio_test::CrLfLines(bytes);
}

// The lines the layout hands out, and the entries it left out for the
// package keeps them.
std::vector<std::wstring> LayoutLines(const records::UninstallDefinitionFacts& facts,
                                      std::vector<std::wstring>* kept = nullptr) {
    // MakeUninstallDefinition hands each line to the sink in file order, and the lambda appends
    // it. What the call returns is the list of entries it left out because the package keeps them.
    // That list is passed back only when the caller supplies kept.
    std::vector<std::wstring> lines;
    std::vector<std::wstring> left =
        records::MakeUninstallDefinition(facts, [&lines](std::wstring_view line) { lines.emplace_back(line); });
    if (kept) *kept = std::move(left);
    return lines;
}

// Returns the lines strictly between the two file tags, or nothing when the opening tag is absent.
// The closing tag is searched from the opening one on. If it is missing, every line after the
// opening tag is returned.
std::vector<std::wstring> FilesSection(const std::vector<std::wstring>& lines) {
    const auto begin = std::find(lines.begin(), lines.end(), L"<UNINSTALLFILES>");
    if (begin == lines.end()) return {};
    return std::vector<std::wstring>(begin + 1, std::find(begin, lines.end(), L"</UNINSTALLFILES>"));
}

// Fills one session as a known installation would leave it, with a fresh program folder under a
// temporary root. Tests then choose the definition path and write the file from this session,
// comparing the result with kGolden or parts of it.
class UninstallDefinitionFile : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateDirectoryW fails when the folder already exists, so the setup stops here unless
        // the folder is new and empty. The numbering tests rely on that, since the name chosen
        // depends on which files the folder already holds.
        ASSERT_TRUE(::CreateDirectoryW(program.c_str(), nullptr));
        s.RunMode = definition::RunMode::Silent;
        s.ProgramName = L"Sample App";
        s.VersionSuffix = L" 2.1";
        s.EngineVersion = L"8.2";
        s.UninstallerExeName = L"Uninstall-SampleApp.exe";
        s.InstallFolder = program;
        s.UninstallerPath = program + L"\\Uninstall-SampleApp.exe";
        s.InstallScope = 1;
        s.UsedInstallMode = 100;
        // Spaces stand around the account here, yet INSTALLED_UNDER_USER in the golden copy reads
        // PC\admin, so the writer trims it.
        s.ProcessAccountName = L" PC\\admin ";
        s.LoggedOnUserName = L"PC\\admin";
        // With 5, the TaskItems pushed below give no lines in the golden copy. The Vista-on test
        // raises this to 6 and finds them.
        s.os.OsMajor = 5;  // task blocks are left out below Vista
        s.SetInstalledPatch = L"PatchA,PatchB";
        s.OpenProgram = program + L"\\app.exe";
        // The rights phase's undo of the one change it made.
        s.run.security.rightsUndo.push_back({L"PC\\admin", true, L"SeServiceLogonRight", false});
        s.TaskItems.push_back({L"UninstallRun", L"TaskName:x\r\n", 0, 0});
        // The golden copy lists these three as restore two, restore one, on uninstall, which is
        // not the order they are pushed in. The kind "restore" in lower case is taken like
        // "RESTORE".
        s.PermissionItems.push_back({L"a", L"RESTORE", L"", L"", L"", L"", L"restore one"});
        s.PermissionItems.push_back({L"b", L"UNINSTALL", L"", L"", L"", L"", L"on uninstall"});
        s.PermissionItems.push_back({L"c", L"restore", L"", L"", L"", L"", L"restore two"});
        // What the phases recorded, in the order they would have: folders and
        // files, then registry changes; the rollback-only records stay out.
        using journal::ChangeKind;
        // Folders are recorded parent first. After the created-folders flag the golden copy lists
        // them deepest first (sub\deep, then sub, then the program folder), the reverse of
        // recording.
        for (const std::wstring& folder : {program, program + L"\\sub", program + L"\\sub\\deep"})
            s.journal.Record({ChangeKind::FolderCreated, folder});
        // ParseFileLine keeps the <32BIT><YESREG> tags, and they reappear on b.dll's golden line.
        // The golden files run c.txt, b.dll, a.exe, newest first. kept.ini is recorded but absent,
        // because KeepFiles names it.
        for (const wchar_t* line : {L"\\a.exe", L"\\sub\\b.dll<32BIT><YESREG>", L"\\kept.ini", L"\\sub\\deep\\c.txt"})
            s.journal.Record(journal::ParseFileLine(program + line));
        journal::Change backup{ChangeKind::FileBackedUp, program + L"\\a.exe", program + L"\\OverwriteFileBackups\\1\\a.exe"};
        // Marked rollback-only, so the backup record yields no line in the golden copy.
        backup.rollbackOnly = true;
        s.journal.Record(backup);
        // The extra file follows the uninstaller in the files section, before the install log.
        s.journal.Record({ChangeKind::ExtraFile, program + L"\\extra.dat"});
        // Spaces around the path and KEPT in capitals still keep kept.ini out, so matching trims
        // and ignores case. No KEEP: line appears, since no pattern line in the files could take
        // the file.
        s.items.KeepFiles = {L" " + program + L"\\KEPT.ini "};
        s.items.UninstallRegistryLines = {L"DELETEVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\Sample<VALUE>Name"};
        // In the registry section the items' uninstall lines come before the journal's registry
        // undo, as DELETEVALUE then DELETEKEY in the golden copy.
        s.journal.Record({ChangeKind::RegistryUndo, {},
                          L"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\Sample App 2.1"});
        // The padding is trimmed: the golden RUNPROGRAMS line is the folder path followed by
        // \app.exe /cleanup.
        s.items.UninstallRunPrograms = {L"  " + program + L"\\app.exe /cleanup "};
    }

    std::vector<std::wstring> Golden() const {
        std::vector<std::wstring> lines;
        for (const wchar_t* line : kGolden) {
            std::wstring text = line;
            // Every @ becomes the program folder. The search starts again from the front after
            // each replacement, so it relies on the folder path holding no @ of its own.
            for (std::size_t at; (at = text.find(L'@')) != std::wstring::npos;) text.replace(at, 1, program);
            lines.push_back(text);
        }
        return lines;
    }

    fileio_test::TempFolder root;
    // Built from root, so root must stay declared above it; members are initialised in declaration
    // order.
    const std::wstring program = root / L"Sample App";
    session::Session s;
};

TEST_F(UninstallDefinitionFile, MatchesTheGoldenCopyInUtf16AndAnsi) {
    // Code page 1200 writes UTF-16 LE with its mark, and 0 writes ANSI without one. Both rounds
    // must get the unnumbered name and number 0. That holds because each round deletes its file
    // before the next one chooses.
    for (const std::int32_t codePage : {1200, 0}) {
        s.files.SetDefaultCodePage(codePage);
        engine::ChooseUninstallDefinitionPath(s);
        EXPECT_EQ(s.UninstallDefinitionPath, program + L"\\KVXun.dat");
        EXPECT_EQ(s.UninstallDefinitionNumber, 0);
        engine::WriteUninstallDefinitionFile(s);
        const DWORD attributes = ::GetFileAttributesW(s.UninstallDefinitionPath.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        // The written file is left hidden and read-only, yet the second write below still replaces
        // it.
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(Lines(ReadRaw(s.UninstallDefinitionPath), codePage == 1200), Golden()) << "code page " << codePage;
        // Written again over the read-only copy, as a repeated run does.
        engine::WriteUninstallDefinitionFile(s);
        EXPECT_EQ(Lines(ReadRaw(s.UninstallDefinitionPath), codePage == 1200), Golden());
        ::SetFileAttributesW(s.UninstallDefinitionPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(s.UninstallDefinitionPath.c_str());
    }
}

// The first free number is taken. With the unnumbered name and number 1 already present, the
// choice is number 2. Once 2 through 999 exist too, the choice stops at 999 and that file is the
// one overwritten.
TEST_F(UninstallDefinitionFile, NameSkipsTakenNumbersAndOverwritesTheLastOne) {
    WriteRaw(program + L"\\KVXun.dat", "x");
    WriteRaw(program + L"\\KVXun1.dat", "x");
    engine::ChooseUninstallDefinitionPath(s);
    EXPECT_EQ(s.UninstallDefinitionPath, program + L"\\KVXun2.dat");
    EXPECT_EQ(s.UninstallDefinitionNumber, 2);
    // UninstallDefinitionName(n) builds the name for number n, matching the numbered names
    // asserted above.
    for (int n = 2; n <= 999; ++n) WriteRaw(program + L"\\" + records::UninstallDefinitionName(n), "x");
    engine::ChooseUninstallDefinitionPath(s);
    EXPECT_EQ(s.UninstallDefinitionPath, program + L"\\KVXun999.dat");
    EXPECT_EQ(s.UninstallDefinitionNumber, 999);
}

// From major version 6, task blocks appear between MODIFYRIGHTS and the ACLCUSTOMLINE lines, each
// after a blank line. The item's kind comes out in capitals, with its text minus the trailing CR
// LF. The pushed record yields an UNINSTALLDELETE block with NADoWhere:NON-ADMIN, the task name
// and its folder.
TEST_F(UninstallDefinitionFile, TaskBlocksFromVistaOnWithTheTasksThisRunCreated) {
    s.os.OsMajor = 6;
    s.UninstallTaskRecords.push_back({true, L"Helper", L"\\Folder"});
    engine::ChooseUninstallDefinitionPath(s);
    engine::WriteUninstallDefinitionFile(s);
    // The code page is left as the fixture sets it, and the file is expected without a UTF-16
    // mark.
    const std::vector<std::wstring> lines = Lines(ReadRaw(s.UninstallDefinitionPath), false);
    const std::vector<std::wstring> wanted = {
        L"MODIFYRIGHTS:PC\\admin<TYPE>ADD<RIGHT>SeServiceLogonRight",
        L"", L"TASKSCHEDULERITEM:UNINSTALLRUN", L"TaskName:x", L"/TASKSCHEDULERITEM",
        L"", L"TASKSCHEDULERITEM:UNINSTALLDELETE", L"NADoWhere:NON-ADMIN", L"TaskName:Helper",
        L"TaskFolder:\\Folder", L"/TASKSCHEDULERITEM", L"ACLCUSTOMLINE:restore two"};
    auto at = std::search(lines.begin(), lines.end(), wanted.begin(), wanted.end());
    EXPECT_NE(at, lines.end());
    ::SetFileAttributesW(s.UninstallDefinitionPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The header is "*For " plus name and suffix, padded with spaces so the closing star lands at
// position 64. MyApp gives 10 characters, 53 spaces and the star, 64 in all. With 58 letters the
// text reaches 63, so the star follows directly. With 55 letters plus " 1.25" the text is 65,
// already past 63, so a single blank goes before the star instead.
TEST(UninstallDefinitionLayout, ProductHeaderIsPaddedTo64OrGetsOneBlank) {
    struct Case {
        std::wstring name, suffix;
        std::wstring expected;
    } cases[] = {
        {L"MyApp", L"", L"*For MyApp" + std::wstring(53, L' ') + L"*"},
        {std::wstring(58, L'n'), L"", L"*For " + std::wstring(58, L'n') + L"*"},
        {std::wstring(55, L'n'), L" 1.25", L"*For " + std::wstring(55, L'n') + L" 1.25 *"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(records::ProductHeaderLine(c.name, c.suffix), c.expected);
    }
    EXPECT_EQ(records::ProductHeaderLine(L"MyApp", L" 2.0").size(), 64u);
}

// With no uninstaller path, no CORRESPONDING lines are written even though listUninstaller is set.
// An empty version still gives a bare VERSION: line, and an upgrade into the old folder adds
// OLDREMOVEDSAMEFOLDER:1. mode64 is written as its number.
TEST(UninstallDefinitionLayout, WithoutVersionOrUninstallerAndForAnUpgrade) {
    records::UninstallDefinitionFacts f;
    f.programName = L"MyApp";
    f.declaredType = L"UpgradeOnly";
    f.upgradeIntoOldFolder = true;
    f.mode64 = 2;
    f.parentFolders = {L"C:\\A\\B", L"C:\\A"};
    f.installedFiles = {L"C:\\x"};
    f.listUninstaller = true;  // no uninstaller path known: nothing to list
    const auto lines = LayoutLines(f);
    auto has = [&lines](const std::wstring& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_FALSE(has(L"CORRESPONDING_UNINSTALLER_FILENAME:"));
    EXPECT_TRUE(has(L"VERSION:"));
    EXPECT_TRUE(has(L"MANUALUNINSTALLSUPPORT:NO"));
    EXPECT_TRUE(has(L"REMPROGFOLDER:1"));
    EXPECT_TRUE(has(L"OLDREMOVEDSAMEFOLDER:1"));
    EXPECT_TRUE(has(L"64BITMODE:2"));
    EXPECT_EQ(lines.back(), L"*****END OF UNINSTALL DEFINITION FILE FOR MyApp*****");
    const std::vector<std::wstring> tail = {L"<REMOVEPROGRAMFOLDERS>", L"C:\\A\\B", L"C:\\A", L"</REMOVEPROGRAMFOLDERS>", L""};
    // The last six lines are the parent folders' section in the given order, a blank line and then
    // the end line.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), lines.end() - 6));
    const std::vector<std::wstring> files = {L"<UNINSTALLFILES>", L"C:\\x", L"</UNINSTALLFILES>"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), files.begin(), files.end()), lines.end());
}

// Kept files are named to the uninstaller only where a pattern line could
// take them.
TEST(UninstallDefinitionLayout, KeptFilesAreNamedWhenAPatternLineCouldTakeThem) {
    records::UninstallDefinitionFacts f;
    f.programName = L"MyApp";
    // The kept path is trimmed before it is compared, so user.ini drops out of the installed
    // files. A KEEP: line with the trimmed path follows only once an extra *.ini pattern could
    // match it. Extra files come after the installed ones.
    f.keepFiles = {L" C:\\P\\user.ini "};
    f.installedFiles = {L"C:\\P\\user.ini", L"C:\\P\\app.exe"};
    f.extraFiles = {L"C:\\P\\extra.dat"};
    auto files = [](const records::UninstallDefinitionFacts& facts) { return FilesSection(LayoutLines(facts)); };
    EXPECT_EQ(files(f), (std::vector<std::wstring>{L"C:\\P\\app.exe", L"C:\\P\\extra.dat"}));
    f.extraFiles.push_back(L"C:\\P\\*.ini");
    EXPECT_EQ(files(f), (std::vector<std::wstring>{L"C:\\P\\app.exe", L"C:\\P\\extra.dat", L"C:\\P\\*.ini",
                                                   L"KEEP:C:\\P\\user.ini"}));
}

// The journal's files are read while the lines are made, newest first, after
// the files an upgrade kept (recorded after them); a file the package keeps
// is left out of either and named to the caller.
TEST(UninstallDefinitionLayout, RecordedFilesFollowTheKeptOnesNewestFirst) {
    // The upgrade's installed files are listed in reverse (old2 before old1), then the journal's
    // paths in the order the callback gives them. Kept matching ignores case and spaces. The
    // entries left out come back untrimmed and as written, the installed list's first, then the
    // journal's.
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> recordedNewestFirst, installedFiles, files, kept;
    } cases[] = {
        {L"journal only", {L"C:\\P\\c", L"C:\\P\\b"}, {}, {L"C:\\P\\c", L"C:\\P\\b"}, {}},
        {L"kept by the upgrade, then the journal",
         {L"C:\\P\\c", L"C:\\P\\b"},
         {L"C:\\P\\old1", L"C:\\P\\old2"},
         {L"C:\\P\\old2", L"C:\\P\\old1", L"C:\\P\\c", L"C:\\P\\b"},
         {}},
        {L"kept by the package, from either list",
         {L"C:\\P\\USER.INI", L"C:\\P\\b"},
         {L"C:\\P\\user.ini "},
         {L"C:\\P\\b"},
         {L"C:\\P\\user.ini ", L"C:\\P\\USER.INI"}},
        {L"nothing recorded", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        records::UninstallDefinitionFacts f;
        f.programName = L"MyApp";
        f.keepFiles = {L" C:\\P\\user.ini"};
        f.installedFiles = c.installedFiles;
        // The layout reads the journal only through this callback, which hands each path to take
        // in turn.
        f.recordedFilesNewestFirst = [&c](const records::LineSink& take) {
            for (const std::wstring& path : c.recordedNewestFirst) take(path);
        };
        std::vector<std::wstring> kept;
        EXPECT_EQ(FilesSection(LayoutLines(f, &kept)), c.files) << c.name;
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

// With no RUNPROGRAMS tag, a new section and a blank line go just before the end line. When the
// tag is found, in any case, the removal line goes right after it, ahead of the entries already
// there.
TEST(PatchRemoval, AddedAfterTheRunProgramsTagOrInANewSectionBeforeTheEnd) {
    const std::wstring removal = L"C:\\P\\Uninstall-Fix.exe C:\\P\\KVXun1.dat /AUTO";
    const std::vector<std::wstring> without = {L"<REGISTRY>", L"</REGISTRY>", L"", L"*****END OF UNINSTALL DEFINITION FILE FOR A*****"};
    EXPECT_EQ(engine::LinesWithPatchRemoval(without, removal),
              (std::vector<std::wstring>{L"<REGISTRY>", L"</REGISTRY>", L"", L"<RUNPROGRAMS>", removal, L"</RUNPROGRAMS>", L"",
                                         L"*****END OF UNINSTALL DEFINITION FILE FOR A*****"}));
    const std::vector<std::wstring> with = {L"<RunPrograms>", L"old.exe", L"</RUNPROGRAMS>", L"*****END"};
    EXPECT_EQ(engine::LinesWithPatchRemoval(with, removal),
              (std::vector<std::wstring>{L"<RunPrograms>", removal, L"old.exe", L"</RUNPROGRAMS>", L"*****END"}));
}

}  // namespace
