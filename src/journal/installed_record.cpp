/*
 * Reads the uninstall definition file line by line into an InstalledRecord, then turns the record
 * into the ordered changes that an undo walks from last to first. Section tags set the current
 * section, any closing tag ends it, and keys match by prefix in any case. Task blocks inside
 * <MISCELLANEOUS> form a nested state across lines. RecordedChanges lists folders first, then
 * backups, registry undo lines and files, so undoing from the end removes files before it restores
 * originals and removes folders.
 */
#include "journal/installed_record.h"

#include <limits>

#include "base/text.h"

namespace journal {

namespace {

std::wstring_view AfterKey(std::wstring_view line, std::wstring_view key) {
    // A line without the key yields an empty view, so text fields become empty and numbers read as
    // missing.
    return base::StartsWithNoCase(line, key) ? base::Trim(line.substr(key.size())) : std::wstring_view{};
}

// The writer only writes small numbers; one too big for an int reads as no
// number rather than wrapping round to another backup folder or mode.
std::optional<int> OptionalIntegerAfter(std::wstring_view line, std::wstring_view key) {
    const std::optional<std::int64_t> value = base::ParseInteger(AfterKey(line, key));
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*value);
}

// Missing, unparsable or out-of-range numbers read as 0.
int IntegerAfter(std::wstring_view line, std::wstring_view key) { return OptionalIntegerAfter(line, key).value_or(0); }

std::wstring WithoutQuotes(std::wstring_view value) {
    std::wstring text(value);
    std::erase(text, L'"');
    return text;
}

}  // namespace

std::optional<InstalledRecord> ParseInstalledRecord(std::wstring_view text) {
    InstalledRecord r;
    enum class Section { None, ProgramInfo, Miscellaneous, Files, Registry, RunPrograms, Folders } section = Section::None;
    bool sawProgramInfo = false;
    bool afterFolderFlag = false;
    // Inside a task block: its action, and the task it names.
    std::optional<std::wstring> taskAction;
    InstalledRecord::Task task;
    std::size_t start = 0;
    // The "<=" lets a last line without a line break be read; "A\r\nB" reads "A", moves start to
    // 3, then reads "B" and sets start to 4, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        const std::wstring_view raw = text.substr(start, end == std::wstring_view::npos ? end : end - start);
        start = end == std::wstring_view::npos ? text.size() + 1
                                               : end + ((text[end] == L'\r' && end + 1 < text.size() &&
                                                         text[end + 1] == L'\n') ? 2 : 1);
        const std::wstring_view line = base::Trim(raw);
        const std::wstring upper = base::UpperCase(line);
        if (upper.starts_with(L"*****END")) {
            // Only the end line sets complete, and only with no section or task block open; a
            // later end line overwrites the value.
            r.complete = section == Section::None && !taskAction;
            continue;
        }
        if (upper == L"<PROGRAMINFO>") { section = Section::ProgramInfo; sawProgramInfo = true; continue; }
        if (upper == L"<MISCELLANEOUS>") { section = Section::Miscellaneous; continue; }
        if (upper == L"<UNINSTALLFILES>") { section = Section::Files; continue; }
        if (upper == L"<REGISTRY>") { section = Section::Registry; continue; }
        if (upper == L"<RUNPROGRAMS>") { section = Section::RunPrograms; continue; }
        if (upper == L"<REMOVEPROGRAMFOLDERS>") { section = Section::Folders; continue; }
        if (upper.starts_with(L"</")) { section = Section::None; continue; }
        if (line.empty()) continue;
        // A block is kept for deletion only if its action is UNINSTALLDELETE and it named a task;
        // names and folders lose every double quote, and other lines are ignored.
        if (taskAction) {
            if (upper == L"/TASKSCHEDULERITEM") {
                if (*taskAction == L"UNINSTALLDELETE" && !task.name.empty()) r.tasksToDelete.push_back(task);
                taskAction.reset();
            } else if (upper.starts_with(L"TASKNAME:")) {
                task.name = WithoutQuotes(AfterKey(line, L"TASKNAME:"));
            } else if (upper.starts_with(L"TASKFOLDER:")) {
                task.folder = WithoutQuotes(AfterKey(line, L"TASKFOLDER:"));
            }
            continue;
        }
        if (section == Section::Miscellaneous && upper.starts_with(L"TASKSCHEDULERITEM:")) {
            // 18 is the length of "TASKSCHEDULERITEM:", and the action comes from uppercased text,
            // so "UninstallDelete" matches; other actions keep their opening line in notHandled.
            taskAction = base::TrimmedCopy(std::wstring_view(upper).substr(18));
            task = {};
            if (*taskAction != L"UNINSTALLDELETE") r.notHandled.emplace_back(line);
            continue;
        }
        switch (section) {
        case Section::ProgramInfo:
            if (base::StartsWithNoCase(line, L"NAME:")) r.name = AfterKey(line, L"NAME:");
            else if (base::StartsWithNoCase(line, L"VERSION:")) r.version = AfterKey(line, L"VERSION:");
            else if (base::StartsWithNoCase(line, L"TYPE:")) r.type = AfterKey(line, L"TYPE:");
            else if (base::StartsWithNoCase(line, L"INSTALLEDPATH:")) r.installedPath = AfterKey(line, L"INSTALLEDPATH:");
            else if (base::StartsWithNoCase(line, L"REMPROGFOLDER:")) r.removeProgramFolder = AfterKey(line, L"REMPROGFOLDER:") == L"1";
            else if (base::StartsWithNoCase(line, L"64BITMODE:")) r.mode64 = IntegerAfter(line, L"64BITMODE:");
            else if (base::StartsWithNoCase(line, L"USEDINSTALLMODE:"))
                r.usedInstallMode = OptionalIntegerAfter(line, L"USEDINSTALLMODE:").value_or(-1);
            else if (base::StartsWithNoCase(line, L"INSTALLED_UNDER_USER:"))
                r.installedUnderUser = AfterKey(line, L"INSTALLED_UNDER_USER:");
            else if (base::StartsWithNoCase(line, L"LOGGEDON_USER_ACCOUNT:"))
                r.loggedOnUserAccount = AfterKey(line, L"LOGGEDON_USER_ACCOUNT:");
            else if (base::StartsWithNoCase(line, L"ACCESSOFFICEFIRSTRUNADDED:"))
                r.officeFirstRunAdded = AfterKey(line, L"ACCESSOFFICEFIRSTRUNADDED:");
            break;
        case Section::Miscellaneous:
            if (base::StartsWithNoCase(line, L"LANGUAGENAME:")) r.languageName = AfterKey(line, L"LANGUAGENAME:");
            else if (base::StartsWithNoCase(line, L"OVFOLDERNUM:")) r.overwriteBackupFolder = IntegerAfter(line, L"OVFOLDERNUM:");
            else if (base::StartsWithNoCase(line, L"UNINSTALLSHELLREFRESH:"))
                r.shellRefresh = IntegerAfter(line, L"UNINSTALLSHELLREFRESH:") != 0;
            else if (base::StartsWithNoCase(line, L"OPENURLUNINSTALL:")) r.openUrl = AfterKey(line, L"OPENURLUNINSTALL:");
            else if (base::StartsWithNoCase(line, L"ADDEDAUTORUNUNINSTALLTO:"))
                r.patchedProgramRecord = AfterKey(line, L"ADDEDAUTORUNUNINSTALLTO:");
            else if (base::StartsWithNoCase(line, L"MODIFYRIGHTS:") || base::StartsWithNoCase(line, L"ACLCUSTOMLINE:"))
                r.notHandled.emplace_back(line);
            break;
        case Section::Files:
            // After the flag line, every later line is a created folder, "KEEP:" lines included;
            // leaving the section does not reset the flag.
            if (upper == L"--SETUPCREATEDFOLDERSFLAG--") afterFolderFlag = true;
            else if (afterFolderFlag) r.createdFolders.emplace_back(line);
            else if (base::StartsWithNoCase(line, L"KEEP:")) r.keptFiles.emplace_back(AfterKey(line, L"KEEP:"));
            else r.files.push_back(ParseFileLine(line));
            break;
        case Section::Registry: r.registryLines.emplace_back(line); break;
        case Section::RunPrograms: r.runPrograms.emplace_back(line); break;
        case Section::Folders: r.parentFolders.emplace_back(line); break;
        case Section::None: break;
        }
    }
    // A missing end line does not reject the record; it only leaves complete false.
    if (!sawProgramInfo || r.name.empty()) return std::nullopt;
    return r;
}

std::wstring OverwriteBackupFolder(const InstalledRecord& record) {
    // No backup folder for a folder number of zero or less, or without an installed path.
    if (record.overwriteBackupFolder <= 0 || record.installedPath.empty()) return {};
    return base::JoinPath(base::JoinPath(record.installedPath, L"OverwriteFileBackups"),
                          std::to_wstring(record.overwriteBackupFolder));
}

std::vector<Change> RecordedChanges(const InstalledRecord& record, const std::optional<std::wstring>& backupIndex) {
    std::vector<Change> changes;
    const auto folder = [&changes](const std::wstring& path) {
        changes.push_back({ChangeKind::FolderCreated, path});
    };
    // Deepest-first parent folders are reversed so the undo, walking from the end, reaches the
    // deepest last-listed folder first; created folders are likewise reversed into the order they
    // were made.
    for (auto it = record.parentFolders.rbegin(); it != record.parentFolders.rend(); ++it) folder(*it);
    if (record.removeProgramFolder && !record.installedPath.empty()) folder(record.installedPath);
    for (auto it = record.createdFolders.rbegin(); it != record.createdFolders.rend(); ++it) folder(*it);

    // Backups need both a folder number and the index text; OverwriteFileBackups and its numbered
    // folder are recorded as created, so the undo removes them after restoring the originals.
    if (const std::wstring backups = OverwriteBackupFolder(record); !backups.empty() && backupIndex) {
        folder(backups.substr(0, backups.rfind(L'\\')));
        folder(backups);
        changes.push_back({ChangeKind::BackupIndex, base::JoinPath(backups, L"ovindex.dat")});
        for (const BackupIndexEntry& entry : ParseBackupIndex(*backupIndex))
            changes.push_back({ChangeKind::FileBackedUp, entry.originalPath, base::JoinPath(backups, entry.backupName)});
    }
    // A registry undo has no path; the line itself is its data.
    for (const std::wstring& line : record.registryLines) changes.push_back({ChangeKind::RegistryUndo, {}, line});
    // The file list stands last made first: removal follows it as it stands.
    for (auto it = record.files.rbegin(); it != record.files.rend(); ++it) changes.push_back(*it);
    return changes;
}

}  // namespace journal
