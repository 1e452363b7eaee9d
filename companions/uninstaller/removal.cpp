#include "removal.h"

#include <windows.h>

#include "base/errors.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "journal/task_service.h"
#include "journal/undo.h"
#include "account_right_lines.h"
#include "permission_lines.h"
#include "process_run.h"

namespace uninstaller {

namespace {

void RunAndWait(const std::wstring& commandLine, UninstallLog& log) {
    const std::optional<DWORD> code = RunAndWaitForExit(commandLine, 0);
    if (!code) log.Line(L"Could not start (Error #" + std::to_wstring(::GetLastError()) + L"): " + commandLine);
    else log.Line(L"Ran (exit code " + std::to_wstring(*code) + L"): " + commandLine);
}

// The overwrite backups' index, when the installation made one.
std::optional<std::wstring> ReadBackupIndex(const journal::InstalledRecord& record, UninstallLog& log) {
    const std::wstring folder = journal::OverwriteBackupFolder(record);
    if (folder.empty()) return std::nullopt;
    const std::wstring index = folder + L"\\ovindex.dat";
    try {
        fileio::TextFiles files;
        return files.GetContents(index, fileio::kCodePageAuto).text;
    } catch (const base::RuntimeError& error) {
        log.Line(L"Backup index could not be read (Error #" + std::to_wstring(error.number()) + L"): " + index);
        return std::nullopt;
    }
}

void LogBeyondReach(const std::wstring& what, UninstallLog& log) {
    log.Line(L"Not obeyed (beyond what a per-user installation can change): " + what);
}

std::vector<journal::Change> WithinReach(std::vector<journal::Change> changes, const records::UserReach& reach,
                                         UninstallLog& log) {
    std::erase_if(changes, [&](const journal::Change& change) {
        if (reach.Holds(change)) return false;
        LogBeyondReach(change.path.empty() ? change.data : change.path, log);
        return true;
    });
    return changes;
}

}  // namespace

RemovalResult RemoveInstallation(const journal::InstalledRecord& record, const std::wstring& definitionPath,
                                 const std::wstring& ownPath, bool keepRegistry, const records::UserReach* reach,
                                 UninstallLog& log) {
    RemovalResult result;
    // Account rights and permissions are the machine's: a per-user
    // installation changed none of them.
    std::vector<std::wstring> machineLines = record.notHandled;
    if (reach) {
        for (const std::wstring& line : machineLines) LogBeyondReach(line, log);
        machineLines.clear();
    }
    // The installation's tasks go first: none of them may start a program
    // that is about to be removed.
    for (const journal::InstalledRecord::Task& task : record.tasksToDelete) {
        const std::wstring name = journal::TaskFolderPath(task.folder) + L" " + task.name;
        if (journal::DeleteScheduledTask(task.name, task.folder, false)) log.Line(L"Scheduled task deleted: " + name);
        else log.Line(L"Scheduled task not deleted (not found, or refused): " + name);
    }
    for (const std::wstring& line : UndoAccountRights(RunPermissionLines(machineLines, log), log))
        log.Line(L"Left in place (not undone): " + line);
    for (const std::wstring& command : record.runPrograms) RunAndWait(command, log);

    journal::UndoOptions options;
    options.mode = journal::UndoMode::Uninstall;
    options.defaultView64 = record.mode64 != 0;
    options.keepRegistry = keepRegistry;
    options.ownPath = ownPath;
    options.keptFiles = record.keptFiles;
    options.log = [&log](const std::wstring& text) { log.Line(text); };
    if (keepRegistry) log.Line(L"Registry section left alone (/NR)");
    std::vector<journal::Change> changes = journal::RecordedChanges(record, ReadBackupIndex(record, log));
    if (reach) changes = WithinReach(std::move(changes), *reach, log);
    journal::UndoResult undone = journal::UndoChanges(changes, options);

    result.restartNeeded = undone.restartNeeded;
    result.notRemoved = std::move(undone.notUndone);
    ::SetFileAttributesW(definitionPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileW(definitionPath.c_str())) {
        log.Line(L"Uninstall definition file could not be removed (Error #" + std::to_wstring(::GetLastError()) + L")");
        result.notRemoved.push_back(definitionPath);
    }
    if (undone.ownFileListed) {
        result.leftForCleanup.push_back(ownPath);
        result.leftForCleanup.insert(result.leftForCleanup.end(), undone.foldersLeft.begin(), undone.foldersLeft.end());
    }
    return result;
}

}  // namespace uninstaller
