/*
 * Undoes an installation from its uninstall definition record in a fixed order: scheduled tasks,
 * permission and account-right lines, and programs to run; then the recorded changes; then the
 * record file; then the backup indexes and Add/Remove Programs entries last. With a per-user
 * reach, whatever lies beyond that user is logged and dropped. With another account's hive,
 * HKEY_CURRENT_USER lines go through that hive's opened root, or are left and named. Fault points
 * between the steps let a test build stop the run, and RemoveLoneBackupIndexes tidies what a run
 * stopped right after deleting the record leaves. Whatever stays is reported in RemovalResult.
 */
#include "removal.h"

#include <windows.h>

#include "base/dynamic_api.h"
#include "base/errors.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "journal/task_service.h"
#include "journal/undo.h"
#include "records/add_remove_programs.h"
#include "records/patch_removal_line.h"
#include "account_right_lines.h"
#include "permission_lines.h"
#include "process_run.h"
#include "removal_fault_points.h"

namespace uninstaller {

namespace {

// A program that does not start is logged with the thread's last system error. Any exit code,
// failing ones included, is only logged and never counted as not removed.
void RunAndWait(const std::wstring& commandLine, UninstallLog& log) {
    const std::optional<DWORD> code = RunAndWaitForExit(commandLine, 0);
    if (!code) log.Line(L"Could not start (Error #" + std::to_wstring(::GetLastError()) + L"): " + commandLine);
    else log.Line(L"Ran (exit code " + std::to_wstring(*code) + L"): " + commandLine);
}

// The overwrite backups' index, when the installation made one.
std::optional<std::wstring> ReadBackupIndex(const journal::InstalledRecord& record, UninstallLog& log) {
    // An empty folder name means the record has no overwrite backups, so there is no index to
    // read.
    const std::wstring folder = journal::OverwriteBackupFolder(record);
    if (folder.empty()) return std::nullopt;
    const std::wstring index = folder + L"\\ovindex.dat";
    // A read failure is logged and treated like no index, so the removal goes on with the record's
    // other changes.
    try {
        fileio::TextFiles files;
        return files.GetContents(index, fileio::kCodePageAuto).text;
    } catch (const base::RuntimeError& error) {
        log.Line(L"Backup index could not be read (Error #" + std::to_wstring(error.number()) + L"): " + index);
        return std::nullopt;
    }
}

// Administrators' rights at work (an administrator without user account
// control, or elevated).
bool RunningElevated() {
    using IsUserAnAdminFn = BOOL(WINAPI*)();
    // When the export cannot be resolved, the process counts as elevated, so a per-user record's
    // tasks and programs are then skipped rather than run.
    const auto isUserAnAdmin = base::ResolveSystem<IsUserAnAdminFn>(L"shell32.dll", "IsUserAnAdmin");
    return isUserAnAdmin == nullptr || isUserAnAdmin() != FALSE;
}

void LogBeyondReach(const std::wstring& what, UninstallLog& log) {
    log.Line(L"Not obeyed (beyond what a per-user installation can change): " + what);
}

// Takes the vector by value and returns it filtered. Each change the reach does not hold is logged
// by its path, or by its data when it has no path, and then dropped.
std::vector<journal::Change> WithinReach(std::vector<journal::Change> changes, const records::UserReach& reach,
                                         UninstallLog& log) {
    std::erase_if(changes, [&](const journal::Change& change) {
        if (reach.Holds(change)) return false;
        LogBeyondReach(change.path.empty() ? change.data : change.path, log);
        return true;
    });
    return changes;
}

// What goes only after the record: the overwrite backups' index (a removal
// run again must still know which files are the user's originals put back)
// and the Add/Remove Programs entry (it runs the removal again, as long as
// anything of the installation is left).
struct LastSteps {
    // Both kinds keep their recorded order and are undone only after the record file is deleted,
    // indexes first.
    std::vector<journal::Change> indexes, entries;
};
// Moves the last steps out of changes in place, and the rest keep their order. An entry is a
// RegistryUndo line that deletes a key whose subkey starts, in any case, with the uninstall key
// path plus a backslash. For example, a DeleteKey of kUninstallKeyPath\App goes last, while every
// other line stays.
LastSteps TakeLastSteps(std::vector<journal::Change>& changes) {
    LastSteps last;
    const std::wstring entryKeys = std::wstring(records::kUninstallKeyPath) + L"\\";
    std::erase_if(changes, [&](const journal::Change& change) {
        if (change.kind == journal::ChangeKind::BackupIndex) {
            last.indexes.push_back(change);
            return true;
        }
        if (change.kind != journal::ChangeKind::RegistryUndo) return false;
        // Lines that do not parse stay with the ordinary changes.
        const auto line = journal::ParseUndoLine(change.data);
        if (!line || line->kind != journal::UndoLine::Kind::DeleteKey) return false;
        // The trailing backslash keeps the uninstall key itself, and keys whose names merely begin
        // with the same text, among the ordinary changes.
        if (!base::StartsWithNoCase(line->subkey, entryKeys)) return false;
        last.entries.push_back(change);
        return true;
    });
    return last;
}

// Another account's lines under HKEY_CURRENT_USER, its hive out of reach:
// never carried out in this account's own hive, and named as left.
std::vector<std::wstring> LeaveOthersLines(std::vector<journal::Change>& changes, const std::wstring& account,
                                           UninstallLog& log) {
    // Each taken line is both logged and returned, so the caller can add it to what was not
    // removed.
    std::vector<std::wstring> left;
    std::erase_if(changes, [&](const journal::Change& change) {
        if (change.kind != journal::ChangeKind::RegistryUndo) return false;
        const auto line = journal::ParseUndoLine(change.data);
        // Only RegistryUndo lines whose hive is HKEY_CURRENT_USER are taken out; other hives are
        // still undone in this process.
        if (!line || !base::EqualsNoCase(line->hive, L"HKEY_CURRENT_USER")) return false;
        log.Line(L"Left in the registry of " + account + L": " + change.data);
        left.push_back(L"In the registry of " + account + L": " + change.data);
        return true;
    });
    return left;
}

// Folders that still held a backup index when their turn came.
void RemoveEmptiedFolders(std::vector<std::wstring>& folders, UninstallLog& log) {
    // RemoveDirectoryW succeeds only on an empty folder. A folder that still holds anything stays
    // in the vector for the clean-up list, and each removed folder leaves it.
    std::erase_if(folders, [&log](const std::wstring& folder) {
        if (!::RemoveDirectoryW(folder.c_str())) return false;
        log.Line(L"Folder removed: " + folder);
        return true;
    });
}

}  // namespace

RemovalResult RemoveInstallation(const journal::InstalledRecord& record, const std::wstring& definitionPath,
                                 const std::wstring& ownPath, bool keepRegistry, const records::UserReach* reach,
                                 UninstallLog& log, const std::function<void()>& beforeRecordGoes,
                                 const UserHive* userHive) {
    RemovalResult result;
    // Account rights and permissions are the machine's: a per-user
    // installation changed none of them.
    std::vector<std::wstring> machineLines = record.notHandled;
    // The copy lets a per-user run clear the machine's lines without touching the record. Each
    // cleared line is logged as beyond reach.
    if (reach) {
        for (const std::wstring& line : machineLines) LogBeyondReach(line, log);
        machineLines.clear();
    }
    // A per-user record's programs to run and tasks to delete are its user's
    // word: obeyed with that user's own rights, never with an
    // administrator's, who would run or delete them beyond that user's reach.
    std::vector<journal::InstalledRecord::Task> tasks = record.tasksToDelete;
    std::vector<std::wstring> programs = record.runPrograms;
    // A per-user record run without elevation still runs its tasks and programs, since they then
    // run with that user's own rights.
    if (reach && RunningElevated()) {
        for (const auto& task : tasks) LogBeyondReach(L"scheduled task " + task.name, log);
        for (const std::wstring& command : programs) LogBeyondReach(L"program to run " + command, log);
        tasks.clear();
        programs.clear();
    }
    // The installation's tasks go first: none of them may start a program
    // that is about to be removed.
    for (const journal::InstalledRecord::Task& task : tasks) {
        const std::wstring name = journal::TaskFolderPath(task.folder) + L" " + task.name;
        if (journal::DeleteScheduledTask(task.name, task.folder, false)) log.Line(L"Scheduled task deleted: " + name);
        else log.Line(L"Scheduled task not deleted (not found, or refused): " + name);
    }
    // Permission lines run first, and what they hand back goes to UndoAccountRights. Whatever
    // comes back from both is only logged, not added to notRemoved.
    for (const std::wstring& line : UndoAccountRights(RunPermissionLines(machineLines, log), log))
        log.Line(L"Left in place (not undone): " + line);
    // Programs run after tasks and rights are handled but before any recorded change is undone.
    for (const std::wstring& command : programs) RunAndWait(command, log);

    journal::UndoOptions options;
    options.mode = journal::UndoMode::Uninstall;
    // A nonzero mode64 makes the 64-bit view the default.
    options.defaultView64 = record.mode64 != 0;
    options.keepRegistry = keepRegistry;
    options.ownPath = ownPath;
    options.keptFiles = record.keptFiles;
    options.log = [&log](const std::wstring& text) { log.Line(text); };
    if (keepRegistry) log.Line(L"Registry section left alone (/NR)");
    // Each undone change reports its running count, from 1, to the fault point. The callback is
    // cleared again before the last steps, so their changes are not counted.
    options.afterChange = [](std::size_t n) {
        CheckRemovalFaultPoint(RemovalFaultPoint::AfterChange, static_cast<int>(n));
    };
    std::vector<journal::Change> changes = journal::RecordedChanges(record, ReadBackupIndex(record, log));
    // The reach filter runs before the hive split and before the last steps are taken out, so
    // out-of-reach indexes and entries are never undone either.
    if (reach) changes = WithinReach(std::move(changes), *reach, log);
    std::vector<std::wstring> othersLeft;
    // With the other account's root opened, its HKEY_CURRENT_USER lines are undone there; without
    // it they are taken out and named as left.
    if (userHive && userHive->othersHive) {
        if (userHive->root) options.currentUserRoot = userHive->root.get();
        else othersLeft = LeaveOthersLines(changes, userHive->account, log);
    }
    const LastSteps last = TakeLastSteps(changes);
    // The main undo leaves foldersLeft and ownFileListed in undone, and both are used after the
    // last steps.
    journal::UndoResult undone = journal::UndoChanges(changes, options);

    result.restartNeeded = undone.restartNeeded;
    result.notRemoved = std::move(undone.notUndone);
    // The other account's left lines come after what the undo could not remove.
    result.notRemoved.insert(result.notRemoved.end(), othersLeft.begin(), othersLeft.end());
    // Runs after the main undo but before the record goes, so a run stopped in between still finds
    // the record and runs it again.
    if (beforeRecordGoes) beforeRecordGoes();
    // A rewrite of the record that a stopped removal of one of its patches
    // left beside it (patch_removal_line.h) goes with it.
    base::DeleteFileQuietly(records::EditedRecordName(definitionPath));
    ::SetFileAttributesW(definitionPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Attributes are cleared first so that a read-only record can be deleted. A failure is logged
    // and listed, but the last steps still run.
    if (!::DeleteFileW(definitionPath.c_str())) {
        log.Line(L"Uninstall definition file could not be removed (Error #" + std::to_wstring(::GetLastError()) + L")");
        result.notRemoved.push_back(definitionPath);
    }
    // Here the record is gone while the index and the Add/Remove Programs entry remain, which is
    // the state RemoveLoneBackupIndexes tidies.
    CheckRemovalFaultPoint(RemovalFaultPoint::RecordDeleted, 0);
    options.afterChange = nullptr;
    // Indexes go before entries, so the Add/Remove Programs entry, which starts the removal again,
    // stays while any backup index is left.
    for (const std::vector<journal::Change>* step : {&last.indexes, &last.entries}) {
        journal::UndoResult stepUndone = journal::UndoChanges(*step, options);
        result.notRemoved.insert(result.notRemoved.end(), stepUndone.notUndone.begin(), stepUndone.notUndone.end());
        // Folders that held an index can only be empty once the indexes are gone. Folders removed
        // here leave undone.foldersLeft, so only those still standing reach leftForCleanup.
        if (step == &last.indexes) RemoveEmptiedFolders(undone.foldersLeft, log);
    }
    // When the changes listed this program's own file, that file is handed to the clean-up copy
    // first, then the remaining folders, which is the order RunCleanup reads.
    if (undone.ownFileListed) {
        result.leftForCleanup.push_back(ownPath);
        result.leftForCleanup.insert(result.leftForCleanup.end(), undone.foldersLeft.begin(), undone.foldersLeft.end());
    }
    return result;
}

// Looks through each subfolder of OverwriteFileBackups. A folder that is empty, or whose only
// entry is ovindex.dat (compared without case), loses its index and is removed.
void RemoveLoneBackupIndexes(const std::wstring& programFolder, UninstallLog& log) {
    const std::wstring backups = programFolder + L"\\OverwriteFileBackups";
    WIN32_FIND_DATAW data;
    base::FindHandle find(::FindFirstFileW((backups + L"\\*").c_str(), &data));
    // Without a backups folder there is nothing to tidy.
    if (!find) return;
    do {
        const std::wstring name = data.cFileName;
        // Only subfolders count, and the "." and ".." entries are skipped.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..") continue;
        const std::wstring folder = backups + L"\\" + name;
        const std::wstring index = folder + L"\\ovindex.dat";
        // The inner search stops at the first entry other than the index, so one leftover backup
        // keeps the whole folder.
        bool alone = true;
        WIN32_FIND_DATAW inside;
        base::FindHandle content(::FindFirstFileW((folder + L"\\*").c_str(), &inside));
        if (content) {
            do {
                const std::wstring entry = inside.cFileName;
                if (entry != L"." && entry != L".." && !base::EqualsNoCase(entry, L"ovindex.dat")) alone = false;
            } while (alone && ::FindNextFileW(content.get(), &inside));
        }
        if (!alone) continue;
        ::SetFileAttributesW(index.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(index.c_str());
        // The message appears only when the folder goes. A failed index deletion leaves the folder
        // in place, and nothing is logged.
        if (::RemoveDirectoryW(folder.c_str())) log.Line(L"Backup index left by an earlier removal removed: " + index);
    } while (::FindNextFileW(find.get(), &data));
    // The search is closed before the backups folder is tried, and that folder goes only if every
    // subfolder went.
    find.reset();
    ::RemoveDirectoryW(backups.c_str());
}

}  // namespace uninstaller
