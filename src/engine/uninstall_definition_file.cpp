// Choosing the uninstall definition file's name and writing it from what the
// installation recorded in the session.
#include "engine/uninstall_definition_file.h"

#include <windows.h>

#include "base/errors.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/driver_phases.h"
#include "engine/task_items.h"
#include "engine/user_launch.h"
#include "fileio/code_pages.h"
#include "fileio/log_locations.h"
#include "fileio/text_encoding.h"
#include "journal/account_rights.h"
#include "journal/journal.h"
#include "journal/stored_forms.h"
#include "records/record_digest.h"
#include "records/uninstall_definition_layout.h"

namespace engine {

using records::FindEntryForRecord;
using records::kLastUninstallDefinitionNumber;
using records::MakeUninstallDefinition;
using records::StoreRecordDigest;
using records::UninstallDefinitionFacts;
using records::UninstallDefinitionName;
using records::UninstallTaskBlock;

namespace {

// Used twice on failure: in the log line, followed by the error number and description, and in the
// error thrown to the caller, followed by the record's path.
constexpr wchar_t kWriteFailed[] =
    L"Error Creating the Uninstall Information file!  This program may not be able to be uninstalled!";

// Tells whether a file exists and can be opened for reading; other openers may share it for
// reading and writing, and the handle is closed at once. ChooseUninstallDefinitionPath treats a
// failed open as a free name.
bool CanOpenForReading(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

// True only for an upgrade whose found folder, without its trailing backslash and ignoring case,
// equals this run's install folder; for example, found "C:\App\" and install "C:\App" give true,
// while an empty found folder gives false.
bool IsUpgradeIntoOldFolder(const RunState& s) {
    return phases::IsUpgrade(s) && !s.FoundFolder.empty() &&
           base::EqualsNoCase(base::WithoutTrailingBackslash(s.FoundFolder), s.InstallFolder);
}

// Scans every journal change, rollback-only ones included, for a FolderCreated entry whose path,
// without a trailing backslash and ignoring case, is the program folder. A true result is passed
// on as removeProgramFolder.
bool CreatedProgramFolder(const journal::Journal& run, const std::wstring& programFolder) {
    bool created = false;
    run.ForEachChange([&](const journal::Change& change) {
        created = created || (change.kind == journal::ChangeKind::FolderCreated &&
                              base::EqualsNoCase(base::WithoutTrailingBackslash(change.path), programFolder));
    });
    return created;
}

// The record file itself is journaled as rollback-only, so this test keeps it out of its own file
// list.
bool IsRecordedFile(const journal::Change& change) {
    return !change.rollbackOnly &&
           (change.kind == journal::ChangeKind::FileInstalled || change.kind == journal::ChangeKind::ReplacedAtRestart);
}

// What the journal holds for the records besides the installed files, which
// are read from it as the file is written, in the order it happened.
struct RecordedLists {
    std::vector<std::wstring> extraFiles, folders, registryLines;
};
// Sorts the non-rollback changes into the three lists in journal order. Installed files are passed
// over because GatherFacts streams them newest first from the journal. The remaining kinds give no
// line here.
RecordedLists ListsOf(const journal::Journal& run) {
    RecordedLists lists;
    run.ForEachChange([&lists](const journal::Change& change) {
        if (change.rollbackOnly) return;
        switch (change.kind) {
            case journal::ChangeKind::FileInstalled:
            case journal::ChangeKind::ReplacedAtRestart: break;
            case journal::ChangeKind::ExtraFile: lists.extraFiles.push_back(change.path); break;
            case journal::ChangeKind::FolderCreated: lists.folders.push_back(change.path); break;
            case journal::ChangeKind::RegistryUndo: lists.registryLines.push_back(change.data); break;
            case journal::ChangeKind::FileBackedUp:
            case journal::ChangeKind::FileSetAside:
            case journal::ChangeKind::FileCarried:
            case journal::ChangeKind::TaskCreated:
            case journal::ChangeKind::BackupIndex: break;
        }
    });
    return lists;
}

std::wstring AccountRightLine(const definition::AccountRightItem& item) {
    return journal::AccountRightUndoLine(item.Account, item.Add, item.Rights);
}

// The definition's own task items for removal, then one deletion per task
// this run created; Task Scheduler 2.0 needs Windows Vista or later.
std::vector<UninstallTaskBlock> TaskBlocks(const RunState& s) {
    std::vector<UninstallTaskBlock> blocks;
    // With OsMajor 5 or below the result is empty, so even the deletions of tasks this run created
    // are left out.
    if (s.os.OsMajor <= 5) return blocks;
    for (const definition::TaskItem& item : TasksOfRun(s)) {
        const std::wstring action = base::UpperCase(item.Name);
        // The item's name is its action: only these three, compared after upper-casing, go into
        // the records, and every other task item is dropped.
        if (action == L"UNINSTALLCREATE" || action == L"UNINSTALLRUN" || action == L"UNINSTALLDELETE") {
            std::wstring text = item.Definition;
            while (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0) text.resize(text.size() - 2);
            // The loop above strips every trailing CRLF pair, so a definition "TaskName:X\r\n\r\n"
            // is stored as "TaskName:X".
            blocks.push_back({action, text});
        }
    }
    // One deletion block per task this run created, as three CRLF-separated lines: the account
    // kind it was created under, its name and its folder.
    for (const RunFields::UninstallTaskRecord& task : s.UninstallTaskRecords) {
        blocks.push_back({L"UNINSTALLDELETE", std::wstring(task.nonAdmin ? L"NADoWhere:NON-ADMIN" : L"NADoWhere:ADMIN") +
                                                  L"\r\nTaskName:" + task.name + L"\r\nTaskFolder:" + task.folder});
    }
    return blocks;
}

// Nothing is written when permissions were skipped. RESTORE lines come first in reverse list
// order, then UNINSTALL lines in list order; for items R1, U1, R2 the result is R2, R1, U1.
std::vector<std::wstring> AclLines(const RunState& s) {
    std::vector<std::wstring> lines;
    if (s.run.security.permissionsSkipped) return lines;
    for (auto it = s.PermissionItems.rbegin(); it != s.PermissionItems.rend(); ++it)
        if (base::EqualsNoCase(it->When, L"RESTORE")) lines.push_back(L"ACLCUSTOMLINE:" + it->CustomLine);
    for (const definition::PermissionItem& item : s.PermissionItems)
        if (base::EqualsNoCase(item.When, L"UNINSTALL")) lines.push_back(L"ACLCUSTOMLINE:" + item.CustomLine);
    return lines;
}

// 0 unless both the installation and the OS are 64-bit; then 1 when the registry was processed as
// 64-bit, otherwise 2.
int Mode64(const RunState& s) {
    if (!s.InstallAs64Bit || !s.os.OsIs64Bit) return 0;
    return s.ProcessRegistryAs64Bit ? 1 : 2;
}

// Scope 1 always needs an administrator. Otherwise only an administrator treated as non-admin
// whose install folder lies inside Program Files does.
bool AdminRequired(const RunState& s) {
    if (s.InstallScope == 1) return true;
    return s.AdminTreatedAsNonAdmin && base::IsPathInside(s.InstallFolder, s.ProgramFilesFolder);
}

// The result is built once and read by both passes in WriteUninstallDefinitionFile, so the pass
// that counts and the pass that writes see the same lists.
UninstallDefinitionFacts GatherFacts(const RunState& s) {
    RecordedLists recorded = ListsOf(s.journal);
    UninstallDefinitionFacts f;
    f.programName = s.ProgramName;
    f.versionSuffix = s.VersionSuffix;
    f.engineVersion = s.EngineVersion;
    f.uninstallerFileName = phases::UninstallerName(s);
    // A patch keeps the old uninstaller's file name, the text after its last backslash. When no
    // backslash exists, rfind gives npos, npos + 1 wraps to 0, and the whole path is kept.
    if (phases::IsPatch(s) && !s.old.uninstallerPath.empty())
        f.uninstallerFileName = s.old.uninstallerPath.substr(s.old.uninstallerPath.rfind(L'\\') + 1);
    // The full path stays empty when no uninstaller exe name is set; listUninstaller below tests
    // the same name.
    f.uninstallerFullPath = s.UninstallerExeName.empty() ? std::wstring() : s.UninstallerPath;
    f.declaredType = definition::InstallKindName(s.InstallType);
    f.removeProgramFolder = CreatedProgramFolder(s.journal, s.InstallFolder);
    f.upgradeIntoOldFolder = IsUpgradeIntoOldFolder(s);
    f.adminRequired = AdminRequired(s);
    f.installMode = s.UsedInstallMode;
    f.installedUnderUser = s.ProcessAccountName;
    f.loggedOnUser = s.LoggedOnUserName;
    f.mode64 = Mode64(s);
    f.officeFirstRunAdded = s.OfficeFirstRunAdded;
    f.programFolder = s.InstallFolder;

    // 0 when no language is loaded.
    f.languageNumber = s.language.IsLoaded() ? s.language.SeriesNumber() : 0;
    f.languageName = s.LanguageName();
    // A language counts as forced only when UseLanguage names one (not empty, not AUTO) and,
    // trimmed, matches the language in use.
    f.languageForced = !s.UseLanguage.empty() && !base::EqualsNoCase(s.UseLanguage, L"AUTO") &&
                       base::EqualsNoCase(base::Trim(s.UseLanguage), f.languageName);
    f.processCloseMode = s.ProcessCloseMode;
    f.displayVersion = s.DisplayVersion;
    f.patchesIncluded = s.SetInstalledPatch;
    f.uninstDiag = s.UninstDiag;
    f.overwriteBackupFolder = s.run.filesDone.overwriteBackupFolder;
    f.systemBackupFolder = s.run.filesDone.versionedBackupFolder;
    if (phases::IsPatch(s)) f.patchedProgramDefinition = s.old.uninstallDefinitionPath;
    f.autoKeepExtraFiles = s.AutoKeepExtraFiles == 1;
    f.mainProgram = s.OpenProgram;
    f.requiresElevatedAdmin = OpenProgramElevated(s);
    f.uninstallShellRefresh = s.UninstallShellRefresh;
    f.noVirtualStoreProcess = s.NoVirtualStoreProcess;
    f.openUrlUninstall = s.OpenUrlUninstall;
    for (const definition::AccountRightItem& item : s.run.security.rightsUndo)
        f.accountRightLines.push_back(AccountRightLine(item));
    f.taskBlocks = TaskBlocks(s);
    f.aclLines = AclLines(s);

    // The installed files are not copied into the facts. The callback walks the journal newest
    // first each time it is called, so each pass reads the journal again.
    f.recordedFilesNewestFirst = [&run = s.journal](const records::LineSink& take) {
        run.ForEachChangeNewestFirst([&take](const journal::Change& change) {
            if (IsRecordedFile(change)) take(journal::FileLine(change));
        });
    };
    // Files an upgrade kept where they were: the old records listed them.
    f.installedFiles = s.run.upgrade.keptFileLines;
    // A patch never lists the uninstaller, and neither does a run without an uninstaller exe name.
    f.listUninstaller = !phases::IsPatch(s) && !s.UninstallerExeName.empty();
    // The definition's own clean-up lines, then what the phases made.
    f.extraFiles = s.items.ExtraUninstallFiles;
    f.extraFiles.insert(f.extraFiles.end(), recorded.extraFiles.begin(), recorded.extraFiles.end());
    // The kept log copy in the program folder is listed when /SHOWLOG is on the command line, or
    // when the package or the user's choice keeps the log.
    if (definition::HasSwitch(s.CommandLine, L"/SHOWLOG") || s.KeepLogFile || s.choices.keepLog)
        f.keptLogCopy = base::JoinPath(s.InstallFolder, fileio::KeptLogName(phases::IsPatch(s)));
    // The local lists are not read again after this, so the folders are moved rather than copied.
    f.createdFolders = std::move(recorded.folders);
    f.keepFiles = s.items.KeepFiles;

    // The old version's lines, the definition's own, then this run's.
    f.registryLines = s.OldRegistryLines;
    f.registryLines.insert(f.registryLines.end(), s.items.UninstallRegistryLines.begin(),
                           s.items.UninstallRegistryLines.end());
    f.registryLines.insert(f.registryLines.end(), recorded.registryLines.begin(), recorded.registryLines.end());
    f.runPrograms = s.items.UninstallRunPrograms;
    return f;
}

// The file takes the definition's encoding, unless that cannot hold a path
// it records: then UTF-16, which the reader knows by its mark.
void WriteLines(RunState& s, const UninstallDefinitionFacts& facts, std::int32_t codePage) {
    const std::wstring& path = s.UninstallDefinitionPath;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Slot 0 means no file slot is free, reported as error 67 before anything is opened.
    const int slot = s.files.FreeSlot();
    if (slot == 0) throw base::RuntimeError(67, L"WriteUninstallDefinitionFile", L"Too many files");
    s.files.OpenForOutput(path, slot, codePage, true);
    try {
        // Each line is written with kCodePageAuto. The code page picked by the first pass was
        // given when the slot was opened.
        MakeUninstallDefinition(facts, [&s, slot](std::wstring_view line) {
            s.files.WriteText(slot, line, fileio::kCodePageAuto, true);
        });
    } catch (...) {
        try {
            s.files.Close(slot);
        } catch (const base::RuntimeError&) {
        }
        throw;
    }
    // The hidden and read-only attributes are set only after a complete write. A failed write
    // leaves the file with the normal attributes set above.
    s.files.Close(slot);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
}

}  // namespace

// Numbers are tried from 0 upward. The first name that cannot be opened for reading is taken, or
// kLastUninstallDefinitionNumber even when it exists. For example, when names 0 and 1 exist,
// number 2 is chosen.
void ChooseUninstallDefinitionPath(RunState& s) {
    int number = 0;
    std::wstring candidate;
    for (;; ++number) {
        candidate = base::JoinPath(s.InstallFolder, UninstallDefinitionName(number));
        if (!CanOpenForReading(candidate) || number == kLastUninstallDefinitionNumber) break;
    }
    s.UninstallDefinitionPath = candidate;
    s.UninstallDefinitionNumber = number;
}

void WriteUninstallDefinitionFile(RunState& s) {
    const UninstallDefinitionFacts facts = GatherFacts(s);
    // The lines are made twice rather than held: first to learn the
    // entries the package keeps and whether the definition's encoding
    // carries every line, then to write them.
    std::int32_t codePage = s.files.DefaultCodePage();
    // This pass only tests the lines. Its return value is the list of entries the package keeps,
    // each of which gets a warning below.
    const std::vector<std::wstring> keptEntries = MakeUninstallDefinition(facts, [&codePage](std::wstring_view line) {
        if (!fileio::CodePageCarries(line, codePage)) codePage = fileio::kCodePageUtf16Le;
    });
    for (const std::wstring& kept : keptEntries) {
        s.log.WriteEvent(L" - WARNING: The following file was specified by the creator of this installer "
                                  L"to NOT be uninstalled and will not be added to be uninstalled: " + kept);
    }
    // The records are part of the installation: a rollback takes them away.
    journal::Change records{journal::ChangeKind::FileInstalled, s.UninstallDefinitionPath};
    // The entry is journaled before the write, so a rollback deletes even a half-written file.
    // Being rollback-only keeps it out of IsRecordedFile's list.
    records.rollbackOnly = true;
    s.journal.Record(std::move(records));
    try {
        WriteLines(s, facts, codePage);
        // The uninstaller obeys the record only with its digest in the entry.
        const auto entry = FindEntryForRecord(s.UninstallDefinitionPath);
        // With no entry found, storing the digest is skipped. With an entry whose digest cannot be
        // stored, error 75 goes to the same handler as a write failure.
        if (entry && !StoreRecordDigest(*entry, s.UninstallDefinitionPath))
            throw base::RuntimeError(75, L"WriteUninstallDefinitionFile",
                                     L"The record's digest could not be stored in its Add/Remove Programs entry");
    } catch (const base::RuntimeError& error) {
        // Only RuntimeError is caught. It is logged with its number and description, then thrown
        // again with the same number and the record's path.
        s.log.WriteEvent(std::wstring(L" - ") + kWriteFailed + L" (Error # " +
                                      std::to_wstring(error.number()) + L": " + error.description() + L")");
        // An installation its uninstaller cannot take away again is not
        // installed: the run fails and is rolled back.
        throw base::RuntimeError(error.number(), L"WriteUninstallDefinitionFile",
                                 std::wstring(kWriteFailed) + L" " + s.UninstallDefinitionPath);
    }
}

}  // namespace engine
