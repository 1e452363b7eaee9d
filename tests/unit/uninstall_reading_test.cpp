// How the uninstaller reads its command line, the uninstall definition file
// and the registry undo lines.
#include <gtest/gtest.h>

#include "journal/installed_record.h"
#include "records/uninstall_reading.h"

namespace {

// The path may be quoted or not. Unquoted, it runs up to the first switch, spaces included.
// Switches match in any case: /AUTO sets automatic, /NS sets noQuestions and /NR sets
// keepRegistry. Leading spaces are dropped, and empty arguments give an empty path with every flag
// false.
TEST(UninstallReading, CommandLineQuotedUnquotedAndSwitches) {
    struct Case {
        const wchar_t* arguments;
        const wchar_t* path;
        bool automatic, noQuestions, keepRegistry;
    } cases[] = {
        {L" \"C:\\Program Files\\App\\KVXun.dat\"", L"C:\\Program Files\\App\\KVXun.dat", false, false, false},
        {L" \"C:\\Program Files\\App\\KVXun.dat\" /AUTO", L"C:\\Program Files\\App\\KVXun.dat", true, false, false},
        {L" C:\\Program Files\\App\\KVXun1.dat /auto /ns /NR", L"C:\\Program Files\\App\\KVXun1.dat", true, true, true},
        {L"C:\\App\\KVXun.dat", L"C:\\App\\KVXun.dat", false, false, false},
        {L"", L"", false, false, false},
    };
    for (const Case& c : cases) {
        const records::UninstallerCommand command = records::ParseUninstallerCommand(c.arguments);
        EXPECT_EQ(command.definitionPath, c.path) << c.arguments;
        EXPECT_EQ(command.automatic, c.automatic) << c.arguments;
        EXPECT_EQ(command.noQuestions, c.noQuestions) << c.arguments;
        EXPECT_EQ(command.keepRegistry, c.keepRegistry) << c.arguments;
    }
    // /PROCREG: takes the rest of the arguments as the folder, inner space included, and no
    // definition path is read.
    const auto procReg = records::ParseUninstallerCommand(L"/WTS1 /PROCREG:C:\\Windows\\Temp\\InUse 1");
    EXPECT_EQ(procReg.procRegFolder, L"C:\\Windows\\Temp\\InUse 1");
    EXPECT_TRUE(procReg.definitionPath.empty());
    // After /KVXCLEANUP: comes the process number, then the quoted paths in their order, with the
    // quotes removed.
    const auto cleanup = records::ParseUninstallerCommand(L" /KVXCLEANUP:42 \"C:\\A B\\u.exe\" \"C:\\A B\"");
    EXPECT_EQ(cleanup.cleanupAfterProcess, 42u);
    EXPECT_EQ(cleanup.cleanupPaths, (std::vector<std::wstring>{L"C:\\A B\\u.exe", L"C:\\A B"}));
}

TEST(UninstallReading, DefinitionSectionsAndMarkers) {
    // Lines before the first section, such as the star header, are passed over.
    // LOGGEDON_USER_ACCOUNT is trimmed. <64BIT> works as either prefix or suffix, and <YESREG>
    // marks a file as registered. A KEEP: line goes to keptFiles, trimmed, not to files. Paths
    // after the created-folders flag become createdFolders. Exactly one line is left as not
    // handled.
    const auto record = journal::ParseInstalledRecord(
        L"****\r\n\r\n<PROGRAMINFO>\r\nNAME:My App\r\nVERSION:2.0\r\nREMPROGFOLDER:1\r\n64BITMODE:1\r\n"
        L"INSTALLEDPATH:C:\\P\r\nUSEDINSTALLMODE:2\r\nINSTALLED_UNDER_USER:PC\\Admin\r\n"
        L"LOGGEDON_USER_ACCOUNT: PC\\Ann \r\nACCESSOFFICEFIRSTRUNADDED:14.0\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\nLANGUAGENAME:GERMAN\r\nOVFOLDERNUM:2\r\n"
        L"UNINSTALLSHELLREFRESH:1\r\nOPENURLUNINSTALL:https://example.org/bye\r\n"
        L"MODIFYRIGHTS:x<TYPE>ADD<RIGHT>y\r\n</MISCELLANEOUS>\r\n<UNINSTALLFILES>\r\nC:\\P\\b.dll<64BIT><YESREG>\r\n"
        L"C:\\P\\a.exe\r\n<64BIT>C:\\Windows\\System32\\x.sys\r\nKEEP: C:\\P\\user.ini\r\n--SETUPCREATEDFOLDERSFLAG--\r\nC:\\P\\sub\r\n</UNINSTALLFILES>\r\n<REGISTRY>\r\n"
        L"DELETEKEY:HKEY_CURRENT_USER\\Software\\X\r\n</REGISTRY>\r\n<RUNPROGRAMS>\r\nC:\\P\\a.exe /x\r\n"
        L"</RUNPROGRAMS>\r\n<REMOVEPROGRAMFOLDERS>\r\nC:\\Q\r\n</REMOVEPROGRAMFOLDERS>\r\n*****END\r\n");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->name, L"My App");
    EXPECT_EQ(record->version, L"2.0");
    EXPECT_TRUE(record->removeProgramFolder);
    EXPECT_EQ(record->mode64, 1);
    EXPECT_EQ(record->installedPath, L"C:\\P");
    EXPECT_EQ(record->usedInstallMode, 2);
    EXPECT_EQ(record->installedUnderUser, L"PC\\Admin");
    EXPECT_EQ(record->loggedOnUserAccount, L"PC\\Ann");
    EXPECT_EQ(record->officeFirstRunAdded, L"14.0");
    EXPECT_EQ(record->languageName, L"GERMAN");
    EXPECT_EQ(record->overwriteBackupFolder, 2);
    EXPECT_TRUE(record->shellRefresh);
    EXPECT_EQ(record->openUrl, L"https://example.org/bye");
    ASSERT_EQ(record->files.size(), 3u);
    EXPECT_EQ(record->files[2].path, L"C:\\Windows\\System32\\x.sys");
    EXPECT_EQ(record->files[2].view, 64);
    EXPECT_EQ(record->files[0].path, L"C:\\P\\b.dll");
    EXPECT_EQ(record->files[0].view, 64);
    EXPECT_TRUE(record->files[0].registered);
    EXPECT_FALSE(record->files[1].registered);
    EXPECT_EQ(record->keptFiles, std::vector<std::wstring>{L"C:\\P\\user.ini"});
    EXPECT_EQ(record->createdFolders, std::vector<std::wstring>{L"C:\\P\\sub"});
    EXPECT_EQ(record->registryLines, std::vector<std::wstring>{L"DELETEKEY:HKEY_CURRENT_USER\\Software\\X"});
    EXPECT_EQ(record->runPrograms, std::vector<std::wstring>{L"C:\\P\\a.exe /x"});
    EXPECT_EQ(record->parentFolders, std::vector<std::wstring>{L"C:\\Q"});
    EXPECT_EQ(record->notHandled.size(), 1u);

    // A text holding only a files section gives no record, and neither does an empty text.
    EXPECT_FALSE(journal::ParseInstalledRecord(L"<UNINSTALLFILES>\r\nC:\\a\r\n</UNINSTALLFILES>\r\n").has_value());
    EXPECT_FALSE(journal::ParseInstalledRecord(L"").has_value());
}

// A record cut short is a shorter list of changes that reads like a whole
// one: only its last line, met outside every section, says it is all there.
TEST(UninstallReading, ARecordIsCompleteOnlyWhenReadToItsLastLine) {
    // This text ends its last section without the end line. The cases add the end line or cut the
    // text at several points.
    const std::wstring whole =
        L"<PROGRAMINFO>\r\nNAME:App\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\nTASKSCHEDULERITEM:UNINSTALLDELETE\r\n"
        L"TASKNAME:T\r\n/TASKSCHEDULERITEM\r\n</MISCELLANEOUS>\r\n<UNINSTALLFILES>\r\nC:\\P\\a.exe\r\n"
        L"</UNINSTALLFILES>\r\n<REGISTRY>\r\nDELETEKEY:HKEY_CURRENT_USER\\Software\\X\r\n</REGISTRY>\r\n";
    const std::wstring end = L"*****END OF UNINSTALL DEFINITION FILE FOR App*****\r\n";
    struct Case {
        const char* what;
        std::wstring text;
        bool complete;
    };
    const Case cases[] = {
        {"read to its last line", whole + end, true},
        {"the last line without its line end", whole + end.substr(0, end.size() - 2), true},
        {"cut before the last line", whole, false},
        {"cut inside the registry section", whole.substr(0, whole.find(L"</REGISTRY>")), false},
        {"cut inside a file line", whole.substr(0, whole.find(L"a.exe")), false},
        {"a section left open before the last line", whole.substr(0, whole.find(L"</REGISTRY>")) + end, false},
        {"a task block left open before the last line",
         whole.substr(0, whole.find(L"/TASKSCHEDULERITEM")) + L"</MISCELLANEOUS>\r\n" + end, false},
    };
    // Every case still parses into a record, cut ones included. Only complete tells them apart: it
    // is true when the end line is read outside every section, even without its CR LF. An end line
    // met inside an open section or an open task block does not count.
    for (const Case& c : cases) {
        const auto record = journal::ParseInstalledRecord(c.text);
        ASSERT_TRUE(record.has_value()) << c.what;
        EXPECT_EQ(record->complete, c.complete) << c.what;
    }
}

// A number of the record that does not fit must not wrap round to one the
// writer could have meant: 2^32 + 2 would name backup folder 2, 2^32 + 1
// would put the removal in the 64-bit view.
TEST(UninstallReading, NumbersTooBigForTheRecordReadAsNone) {
    // Both values are too big for their fields and read as 0. With backup folder number 0,
    // OverwriteBackupFolder gives an empty path.
    const auto record = journal::ParseInstalledRecord(
        L"<PROGRAMINFO>\r\nNAME:My App\r\n64BITMODE:4294967297\r\nINSTALLEDPATH:C:\\P\r\n</PROGRAMINFO>\r\n"
        L"<MISCELLANEOUS>\r\nOVFOLDERNUM:4294967298\r\n</MISCELLANEOUS>\r\n");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->mode64, 0);
    EXPECT_EQ(record->overwriteBackupFolder, 0);
    EXPECT_EQ(journal::OverwriteBackupFolder(*record), L"");
}

TEST(UninstallReading, BackupIndexLines) {
    // Each line is the backup name, <TO>, then the original path, with a trailing <64BIT> cut from
    // that path. The blank line and the line without <TO> are skipped, so two of the four lines
    // remain.
    const auto lines = journal::ParseBackupIndex(L"config.ini<TO>C:\\P\\config.ini\r\n"
                                                 L"a.dll1<TO>C:\\Windows\\System32\\a.dll<64BIT>\r\n\r\nbroken\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].backupName, L"config.ini");
    EXPECT_EQ(lines[0].originalPath, L"C:\\P\\config.ini");
    EXPECT_EQ(lines[1].backupName, L"a.dll1");
    EXPECT_EQ(lines[1].originalPath, L"C:\\Windows\\System32\\a.dll");
}

TEST(UninstallReading, UndoLines) {
    using Kind = journal::UndoLine::Kind;
    // The view comes from [64BIT] and the hive is split off at the first backslash. The value name
    // lies between <VALUE> and <TO>, the data between <TO> and <TYPE>. A DWORD type sets dword.
    auto u = journal::ParseUndoLine(L"SETKEYVALUE:[64BIT]HKEY_LOCAL_MACHINE\\Software\\A<VALUE>Count<TO>5<TYPE>DWORD");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->kind, Kind::SetValue);
    EXPECT_EQ(u->view, 64);
    EXPECT_EQ(u->hive, L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(u->subkey, L"Software\\A");
    EXPECT_EQ(u->valueName, L"Count");
    EXPECT_EQ(u->data, L"5");
    EXPECT_TRUE(u->dword);

    // (DEFAULT) reads as the empty value name.
    u = journal::ParseUndoLine(L"DELETEVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\A<VALUE>(DEFAULT)");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->kind, Kind::DeleteValue);
    EXPECT_EQ(u->view, 32);
    EXPECT_EQ(u->valueName, L"");

    // The view tag may also stand before the kind.
    u = journal::ParseUndoLine(
        L"[64BIT]DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\Fonts<VALUE>Probe (TrueType)");
    ASSERT_TRUE(u.has_value()) << "a font's line has its view in front";
    EXPECT_EQ(u->kind, Kind::DeleteValue);
    EXPECT_EQ(u->view, 64);
    EXPECT_EQ(u->valueName, L"Probe (TrueType)");

    // Empty data with no type stays empty, and dword stays false.
    u = journal::ParseUndoLine(L"SETKEYVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\A<VALUE>Old<TO>");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->data, L"");
    EXPECT_FALSE(u->dword);

    // HEX(3) sets rawType 3 and keeps the data as hex text. BytesFromHex turns each pair of
    // digits, in either case, into one byte, so 00ff0A gives 00, FF, 0A. An odd digit count, a
    // non-hex digit or a type that is not a number rejects the whole line.
    u = journal::ParseUndoLine(L"SETKEYVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\A<VALUE>Bin<TO>00ff0A<TYPE>HEX(3)");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->rawType, 3u);
    EXPECT_EQ(journal::BytesFromHex(u->data), (std::vector<unsigned char>{0x00, 0xFF, 0x0A}));
    EXPECT_FALSE(u->dword);
    // Damaged byte data is not guessed at.
    for (const wchar_t* bad : {L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>B<TO>0F0<TYPE>HEX(3)",
                               L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>B<TO>0G<TYPE>HEX(3)",
                               L"SETKEYVALUE:HKEY_CURRENT_USER\\A<VALUE>B<TO>00<TYPE>HEX(x)"})
        EXPECT_FALSE(journal::ParseUndoLine(bad).has_value()) << testing::PrintToString(std::wstring(bad));

    // With no view tag the view is 0, and the subkey keeps its case as written.
    u = journal::ParseUndoLine(L"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\A 1");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->kind, Kind::DeleteKey);
    EXPECT_EQ(u->view, 0);
    EXPECT_EQ(u->subkey, L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\A 1");

    // A path that starts with no hive is read under HKEY_LOCAL_MACHINE.
    u = journal::ParseUndoLine(L"CREATEKEY:Software\\NoHive");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->hive, L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(u->subkey, L"Software\\NoHive");

    // An unknown kind is rejected, and so is a DELETEVALUE with no <VALUE> part.
    EXPECT_FALSE(journal::ParseUndoLine(L"SOMETHING:else").has_value());
    EXPECT_FALSE(journal::ParseUndoLine(L"DELETEVALUE:HKEY_CURRENT_USER\\X").has_value());
}

}  // namespace

// The task blocks of the record: the tasks to delete are read with their
// folders; tasks to create or run are left as not handled.
TEST(UninstallReading, TaskDeletionBlocksNameTheirTasks) {
    // UNINSTALLDELETE blocks go to tasksToDelete with the quotes stripped from the name, and an
    // empty TaskFolder stays empty. For another kind only its header line is stored as not
    // handled, not the lines inside it. The files section after the blocks is still read.
    const auto record = journal::ParseInstalledRecord(
        L"<PROGRAMINFO>\r\nNAME:My App\r\nINSTALLEDPATH:C:\\P\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\n\r\n"
        L"TASKSCHEDULERITEM:UNINSTALLDELETE\r\nNADoWhere:ADMIN\r\nTaskName:\"Nightly Job\"\r\nTaskFolder:\\Vendor\r\n"
        L"/TASKSCHEDULERITEM\r\n\r\nTASKSCHEDULERITEM:UNINSTALLRUN\r\nTaskName:Cleanup\r\n/TASKSCHEDULERITEM\r\n"
        L"TASKSCHEDULERITEM:UNINSTALLDELETE\r\nTaskName:Root Task\r\nTaskFolder:\r\n/TASKSCHEDULERITEM\r\n"
        L"</MISCELLANEOUS>\r\n<UNINSTALLFILES>\r\nC:\\P\\a.exe\r\n</UNINSTALLFILES>\r\n");
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->tasksToDelete.size(), 2u);
    EXPECT_EQ(record->tasksToDelete[0].name, L"Nightly Job");
    EXPECT_EQ(record->tasksToDelete[0].folder, L"\\Vendor");
    EXPECT_EQ(record->tasksToDelete[1].name, L"Root Task");
    EXPECT_EQ(record->tasksToDelete[1].folder, L"");
    EXPECT_EQ(record->notHandled, std::vector<std::wstring>{L"TASKSCHEDULERITEM:UNINSTALLRUN"});
    EXPECT_EQ(record->files.size(), 1u);
}
