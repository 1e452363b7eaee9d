/*
 * Edits the old version's uninstall records (kvxun*.dat) so that upgrade items able to stay in
 * place are kept by them, and swaps those records in under the journal. UpgradeTheFilesNoRemove
 * decides the first modes and writes an edited copy of each affected record into the temp folder.
 * UpgradeOverwriteKVXUNS backs up and replaces the records, and CollectOldCreatedFolders lists the
 * old created folders from the edited copies before dropping them. The shared state in u.state
 * ties the numbered copies to affectedRecords by position. A failure in the edit step sets every
 * item to Undecided, and a failure in the replacement step sets every item to ThroughTemp.
 */
#include "engine/upgrade_in_place.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text.h"
#include "definition/definition_lines.h"
#include "engine/fault_points.h"
#include "engine/file_listing.h"
#include "engine/kept_original.h"
#include "engine/old_record_edit.h"
#include "engine/upgrade_items.h"
#include "fileio/code_pages.h"
#include "journal/installed_record.h"
#include "journal/stored_forms.h"
#include "journal/undo.h"
#include "records/record_digest.h"

namespace engine {

namespace {

using definition::UpgradeMode;

// FilesOfUpgradeItem stops listing a pattern item's files at this count.
constexpr std::size_t kMaxItemFiles = 40000;

// Copies are numbered from 1, so position n-1 in affectedRecords matches number n. For example,
// the second record's edited copy is kvxun-aff-2.dat and its original is kvxun-aff-2.bak.
std::wstring EditedCopy(const InPlaceUpgrade& u, std::size_t n) {
    return base::JoinPath(u.tempFolder, L"kvxun-aff-" + std::to_wstring(n) + L".dat");
}
std::wstring OriginalCopy(const InPlaceUpgrade& u, std::size_t n) {
    return base::JoinPath(u.tempFolder, L"kvxun-aff-" + std::to_wstring(n) + L".bak");
}
std::wstring TempList(const InPlaceUpgrade& u, const wchar_t* name) { return base::JoinPath(u.tempFolder, name); }

std::vector<std::wstring> ReadLines(InPlaceUpgrade& u, const std::wstring& path) {
    return definition::SplitDefinitionLines(u.files.GetContents(path, fileio::kCodePageAuto).text);
}

// append keeps what the file already holds, which lets the kept-lines list build up across several
// records.
void WriteLines(InPlaceUpgrade& u, const std::wstring& path, const std::vector<std::wstring>& lines,
                std::int32_t codePage, bool mark, bool append) {
    const int slot = u.files.FreeSlot();
    // A free slot of 0 means no file slot is available.
    if (slot == 0) throw base::RuntimeError(67, L"UpgradeTheFilesNoRemove", L"Too many files");
    if (append) u.files.OpenForAppend(path, slot, codePage, mark);
    else u.files.OpenForOutput(path, slot, codePage, mark);
    for (const std::wstring& line : lines) u.files.WriteText(slot, line, codePage, true);
    u.files.Close(slot);
}

std::int32_t ListCodePage(const InPlaceUpgrade& u) {
    // A list code page of 0 means none was set, and UTF-16LE is used then.
    return u.listCodePage != 0 ? u.listCodePage : fileio::kCodePageUtf16Le;
}

bool AnyItemIn(const InPlaceUpgrade& u, UpgradeMode mode) {
    return std::any_of(u.items.UpgradeFileItems.begin(), u.items.UpgradeFileItems.end(),
                       [mode](const definition::UpgradeFileItem& item) { return item.Mode == mode; });
}

// Items in these two modes are not moved through the temp area; CarryKeptItems takes over the old
// created folders around them instead.
bool StaysPut(const definition::UpgradeFileItem& item) {
    return item.Mode == UpgradeMode::KeptByRecords || item.Mode == UpgradeMode::StaysInPlace;
}

// The originals the record's overwrite backups hold, as places in capitals.
std::set<std::wstring> BackedUpOriginals(InPlaceUpgrade& u, const journal::InstalledRecord& record) {
    std::set<std::wstring> originals;
    const std::wstring folder = journal::OverwriteBackupFolder(record);
    // With no backup folder the set stays empty. A failure reading or parsing the index is
    // swallowed and leaves what was gathered so far.
    if (folder.empty()) return originals;
    try {
        const std::wstring index =
            u.files.GetContents(base::JoinPath(folder, L"ovindex.dat"), fileio::kCodePageAuto).text;
        for (const journal::BackupIndexEntry& entry : journal::ParseBackupIndex(index))
            originals.insert(base::UpperCase(base::NormalisePath(entry.originalPath)));
    } catch (const base::RuntimeError&) {
    }
    return originals;
}

void EditOne(InPlaceUpgrade& u, std::size_t n, const std::wstring& path,
             const std::vector<std::vector<std::wstring>>& itemFiles) {
    u.log(L" - Begin processing kvxun*.dat file: " + path);
    const fileio::FileContents contents = u.files.GetContents(path, fileio::kCodePageAuto);
    const std::optional<journal::InstalledRecord> record = journal::ParseInstalledRecord(contents.text);
    std::set<std::wstring> backedUp;
    // An unparsable record still gets edited, only without its file lines and backups known.
    if (record) {
        backedUp = BackedUpOriginals(u, *record);
        for (const journal::Change& file : record->files)
            u.state.oldFileLines.emplace(base::UpperCase(file.path), journal::FileLine(file));
    }
    RecordEditFacts facts;
    // An unparsable own version gives a default EngineVersion.
    facts.ownUninstaller = ParseEngineVersion(u.ownUninstallerVersion).value_or(EngineVersion{});
    facts.fileExists = [](const std::wstring& file) { return base::FileExistsPlain(file); };
    facts.itemFiles = itemFiles;
    facts.backedUp = [&backedUp](const std::wstring& file) {
        return backedUp.count(base::UpperCase(base::NormalisePath(file))) != 0;
    };
    const RecordEdit edit =
        EditOldRecord(definition::SplitDefinitionLines(contents.text), u.items.UpgradeFileItems, facts);
    for (const std::wstring& line : edit.log) u.log(line);
    // The edited copy keeps the record's own code page and byte-order mark, so it can replace the
    // record unchanged in form.
    WriteLines(u, EditedCopy(u, n), edit.lines, contents.codePage, contents.hadMark, false);
    // Lines the edit hands on are appended to the kept-lines list in the list's code page, always
    // with a mark.
    if (!edit.carried.empty()) WriteLines(u, TempList(u, kKeptLinesName), edit.carried, ListCodePage(u), true, true);
    // The fault point is checked once, after the first record only.
    if (n == 1) CheckFaultPoint(FaultPoint::Upgrade, 11);
    u.log(L" - End processing kvxun*.dat file: " + path);
}

void EditAffectedRecords(InPlaceUpgrade& u) {
    u.log(L" - Looking for kvxun*.dat files that may affect this upgrade");
    // A record that cannot be read is reported as absent instead of stopping the search.
    const AffectedRecords affected = FindAffectedRecords(u.oldRecord, [&u](const std::wstring& path) {
        try {
            return std::optional<std::vector<std::wstring>>(ReadLines(u, path));
        } catch (const base::RuntimeError&) {
            return std::optional<std::vector<std::wstring>>();
        }
    });
    // Stored before any editing, so the error path in UpgradeTheFilesNoRemove can walk the paths
    // even when EditOne throws.
    u.state.affectedRecords = affected.paths;
    u.state.oldBackupFolders = affected.backupFolders;
    u.log(L" - The following kvxun*.dat files are affected:");
    for (const std::wstring& path : affected.paths) u.log(L" - " + path);
    u.log(L" - Begin cycling through all affected kvxun*.dat files looking for uninstall items that relate to "
          L"upgrade items which have the same source and target");
    // What a pattern item that may stay in place takes now.
    std::vector<std::vector<std::wstring>> itemFiles;
    // One entry per item in item order, so indexes match the items. Only a pattern item that is
    // not ThroughTemp and stays in one place gets its files listed; every other item gets an empty
    // list.
    for (const definition::UpgradeFileItem& item : u.items.UpgradeFileItems) {
        const bool listed =
            item.Mode != UpgradeMode::ThroughTemp && StaysInOnePlace(item) && !ShapeOf(item).pattern.empty();
        itemFiles.push_back(listed ? FilesOfUpgradeItem(item) : std::vector<std::wstring>{});
    }
    // Records are numbered from 1 to name their copies.
    for (std::size_t n = 0; n < affected.paths.size(); ++n) EditOne(u, n + 1, affected.paths[n], itemFiles);
    u.log(L" - End cycling through all affected kvxun*.dat files looking for uninstall items that relate to upgrade "
          L"items which have the same source and target");
}

void LogDecisions(InPlaceUpgrade& u) {
    u.log(L" - Upgrade items fully handled via kvxun processing are as follows:");
    for (const definition::UpgradeFileItem& item : u.items.UpgradeFileItems)
        if (item.Mode == UpgradeMode::KeptByRecords) u.log(L" - KVXUN Handled Upgrade: " + UpgradeItemText(item));
    u.log(L" - Upgrade items to be handled via temp method are as follows:");
    for (const definition::UpgradeFileItem& item : u.items.UpgradeFileItems)
        if (item.Mode == UpgradeMode::Undecided || item.Mode == UpgradeMode::ThroughTemp)
            u.log(L" - Temp Method Upgrade: " + UpgradeItemText(item));
}

// One record replaced by its edited copy, each change in the journal
// before it is made; `made` gathers them.
void ReplaceRecord(InPlaceUpgrade& u, std::size_t n, const std::wstring& path,
                   std::vector<std::pair<journal::Journal::Id, journal::Change>>& made) {
    // Each change is marked rollback-only and recorded before it is carried out, paired with its
    // journal id.
    const auto record = [&](journal::Change change) {
        change.rollbackOnly = true;
        made.emplace_back(u.journal.Record(change), change);
    };
    // A record changed since its installation is not carried on: its new
    // digest would make the change look genuine.
    std::optional<records::RecordEntry> entry;
    // The check also fills entry, which is left empty when the record has no registry entry.
    if (records::CheckRecord(path, &entry) == records::RecordCheck::Changed)
        throw base::RuntimeError(75, L"UpgradeOverwriteKVXUNS",
                                 L"The uninstall information was changed since it was installed");
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The backup change points at the .bak copy that UpgradeOverwriteKVXUNS made before any
    // replacement.
    record({journal::ChangeKind::FileBackedUp, path, OriginalCopy(u, n)});
    record({journal::ChangeKind::FileInstalled, path});
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileW(path.c_str())) {
        // Nothing happened to it: nothing to put back.
        const DWORD error = ::GetLastError();
        if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(path.c_str(), attributes);
        // The two changes recorded just above for this record are taken back out of the journal.
        for (int i = 0; i < 2; ++i) {
            u.journal.Retract(made.back().first);
            made.pop_back();
        }
        throw base::Win32Error(L"DeleteFileW", error, path);
    }
    // The copy fails if a file already stands at the path, and the existence check after it
    // catches a copy that reports success without a file.
    if (!::CopyFileW(EditedCopy(u, n).c_str(), path.c_str(), TRUE) || !base::FileExistsPlain(path))
        throw base::Win32Error(L"CopyFileW", ::GetLastError(), path);
    // The record's original attributes come back once the edited copy is in place.
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(path.c_str(), attributes);
    // A record with no registry entry has no digest to store.
    if (!entry) return;
    // The uninstaller obeys a record only with its digest in the entry.
    record({journal::ChangeKind::RegistryUndo, {}, RecordDigestUndoLine(*entry)});
    if (!records::StoreRecordDigest(*entry, path))
        throw base::RuntimeError(75, L"UpgradeOverwriteKVXUNS", L"The record's digest could not be stored");
}

}  // namespace

std::vector<std::wstring> FilesOfUpgradeItem(const definition::UpgradeFileItem& item) {
    // Without a pattern, only the source file counts, and only when it exists. With a pattern, it
    // is matched in the source folder alone, or in each folder of a recursive listing; matching
    // stops at kMaxItemFiles.
    const UpgradeItemShape shape = ShapeOf(item);
    std::vector<std::wstring> files;
    if (shape.pattern.empty()) {
        if (base::FileExistsPlain(shape.source)) files.push_back(shape.source);
        return files;
    }
    const std::vector<ListedFolder> folders = shape.recursive
                                                  ? ListFoldersRecursively(shape.sourceFolder, kMaxListedFolders, false)
                                                  : std::vector<ListedFolder>{{shape.sourceFolder, {}, {}, false}};
    for (const ListedFolder& folder : folders) {
        for (const ListedFile& file : MatchingFiles(folder.path, {shape.pattern})) {
            if (files.size() >= kMaxItemFiles) return files;
            files.push_back(base::JoinPath(folder.path, file.name));
        }
    }
    return files;
}

// Returns text only when the error path cannot restore an edited copy, as "original<TO>copy";
// otherwise it returns nothing.
std::optional<std::wstring> UpgradeTheFilesNoRemove(InPlaceUpgrade& u) {
    // Stale lists go first because the kept-lines list is only appended to.
    for (const wchar_t* name : {kKeptLinesName, kOldFoldersName}) base::DeleteFileQuietly(TempList(u, name));
    // A second attempt of the run starts over.
    u.state.affectedRecords.clear();
    u.state.oldBackupFolders.clear();
    u.state.oldFileLines.clear();
    u.state.recordReplacements.clear();
    u.state.keptFileLines.clear();
    ModeRules rules;
    rules.forceCopy = u.forceCopy;
    rules.leaveOld = u.leaveOld;
    rules.exists = [](const std::wstring& path) {
        return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    // Each line of the first mode decisions goes to the log.
    for (const std::wstring& line : DecideFirstUpgradeModes(u.items.UpgradeFileItems, u.items.InstallFiles, rules))
        u.log(line);
    try {
        EditAffectedRecords(u);
    } catch (const base::RuntimeError& error) {
        u.log(L" - ERROR: Unexpected error in UpgradeTheFilesNoRemove. Error # " + std::to_wstring(error.number()) +
              L". Processing suspended - all modifications reversed and all upgrade items will proceed with copying "
              L"method.");
        // Each edited copy is overwritten with its unedited record, so the copies that later steps
        // read hold the records as they are.
        for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n) {
            const std::wstring& original = u.state.affectedRecords[n];
            const std::wstring copy = EditedCopy(u, n + 1);
            if (!::CopyFileW(original.c_str(), copy.c_str(), FALSE)) return original + L"<TO>" + copy;
        }
        base::DeleteFileQuietly(TempList(u, kKeptLinesName));
        // Every item falls back to Undecided, which LogDecisions lists under the temp method.
        for (definition::UpgradeFileItem& item : u.items.UpgradeFileItems) item.Mode = UpgradeMode::Undecided;
    }
    LogDecisions(u);
    return std::nullopt;
}

bool UpgradeOverwriteKVXUNS(InPlaceUpgrade& u) {
    // With no item kept by records, no record needs replacing and the step counts as done.
    if (!AnyItemIn(u, UpgradeMode::KeptByRecords)) return true;
    std::vector<std::pair<journal::Journal::Id, journal::Change>> made;
    std::wstring current;
    try {
        // Every original is copied aside before any record is replaced, so a failure in this loop
        // leaves all records untouched.
        for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n) {
            current = u.state.affectedRecords[n];
            // A leftover .bak is deleted because the copy below fails when its target exists.
            base::DeleteFileQuietly(OriginalCopy(u, n + 1));
            if (!::CopyFileW(current.c_str(), OriginalCopy(u, n + 1).c_str(), TRUE))
                throw base::Win32Error(L"CopyFileW", ::GetLastError(), current);
        }
        for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n) {
            current = u.state.affectedRecords[n];
            ReplaceRecord(u, n + 1, current, made);
            // The fault point is checked once, after the first replacement.
            if (n == 0) CheckFaultPoint(FaultPoint::Upgrade, 10);
        }
    } catch (const base::RuntimeError& error) {
        u.log(L" - ERROR: Unexpected error in UpgradeOverwriteKVXUNS. Error # " + std::to_wstring(error.number()) +
              L" on the following file: " + current +
              L".  All kvxun modifications reversed and all upgrade items will be upgraded via the temp method.");
        // Taken back as a rollback would, from the last change to the first.
        std::vector<journal::Change> changes;
        for (const auto& [id, change] : made) changes.push_back(change);
        journal::UndoOptions options;
        options.log = [&u](const std::wstring& text) { u.log(L" - Rollback: " + text); };
        journal::UndoChanges(changes, options);
        // Retracted after the undo, so the journal no longer holds changes that have been taken
        // back.
        for (const auto& [id, change] : made) u.journal.Retract(id);
        for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n)
            base::DeleteFileQuietly(OriginalCopy(u, n + 1));
        // Every item falls back to ThroughTemp and the result is false.
        for (definition::UpgradeFileItem& item : u.items.UpgradeFileItems) item.Mode = UpgradeMode::ThroughTemp;
        return false;
    }
    // ForgetReplacedRecords later retracts these ids and deletes the .bak copies.
    for (const auto& [id, change] : made) u.state.recordReplacements.push_back(id);
    return true;
}

void ForgetReplacedRecords(InPlaceUpgrade& u) {
    // Once retracted, a rollback no longer puts the old records back.
    for (const std::size_t id : u.state.recordReplacements) u.journal.Retract(id);
    u.state.recordReplacements.clear();
    for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n) base::DeleteFileQuietly(OriginalCopy(u, n + 1));
}

void DropEditedRecords(InPlaceUpgrade& u) {
    ForgetReplacedRecords(u);
    // This also empties affectedRecords, so the numbered copies no longer match any list after it.
    for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n) base::DeleteFileQuietly(EditedCopy(u, n + 1));
    u.state.affectedRecords.clear();
}

// Reads the edited copies, not the live records, so it must run before DropEditedRecords removes
// them. Folders are kept once each, compared without case, and only when they exist.
void CollectOldCreatedFolders(InPlaceUpgrade& u) {
    std::vector<std::wstring> folders;
    for (std::size_t n = 0; n < u.state.affectedRecords.size(); ++n) {
        std::optional<journal::InstalledRecord> record;
        try {
            const std::wstring copy = EditedCopy(u, n + 1);
            record = journal::ParseInstalledRecord(u.files.GetContents(copy, fileio::kCodePageAuto).text);
        } catch (const base::RuntimeError&) {
        }
        if (!record) continue;
        for (const std::wstring& folder : record->createdFolders) {
            const bool known = std::any_of(folders.begin(), folders.end(),
                                           [&folder](const std::wstring& f) { return base::EqualsNoCase(f, folder); });
            if (!known && base::FolderExists(folder)) folders.push_back(folder);
        }
    }
    // Written afresh each time, even when no folder was found.
    WriteLines(u, TempList(u, kOldFoldersName), folders, ListCodePage(u), true, false);
    DropEditedRecords(u);
}

std::vector<std::wstring> ReadOldCreatedFolders(InPlaceUpgrade& u) {
    const std::wstring list = TempList(u, kOldFoldersName);
    // A missing or unreadable list gives no folders.
    if (!base::FileExistsPlain(list)) return {};
    try {
        return ReadLines(u, list);
    } catch (const base::RuntimeError&) {
        return {};
    }
}

void CarryOverCreatedFolders(InPlaceUpgrade& u, const std::vector<std::wstring>& oldFolders,
                             const std::wstring& folder) {
    std::vector<std::wstring> created;
    // The folders this installation's journal already records as created are gathered first.
    u.journal.ForEachChange([&created](const journal::Change& change) {
        if (change.kind == journal::ChangeKind::FolderCreated) created.push_back(change.path);
    });
    // Each old folder that OldFoldersHolding returns for this folder is recorded as created by
    // this installation.
    for (const std::wstring& old : OldFoldersHolding(oldFolders, folder, created)) {
        u.log(L" - Adding a folder to created folder list because it was a created folder of the old version: " + old);
        u.journal.Record({journal::ChangeKind::FolderCreated, old});
    }
}

void CarryKeptItems(InPlaceUpgrade& u) {
    const std::vector<std::wstring> oldFolders = ReadOldCreatedFolders(u);
    for (const definition::UpgradeFileItem& item : u.items.UpgradeFileItems) {
        // Only items that stay in place are handled here.
        if (!StaysPut(item)) continue;
        const UpgradeItemShape shape = ShapeOf(item);
        // A non-recursive item checks only its target folder. A recursive one checks each folder
        // of the listing under it.
        if (!shape.recursive) {
            CarryOverCreatedFolders(u, oldFolders, shape.targetFolder);
            continue;
        }
        for (const ListedFolder& folder : ListFoldersRecursively(shape.targetFolder, kMaxListedFolders, false))
            CarryOverCreatedFolders(u, oldFolders, folder.path);
    }
    const std::wstring kept = TempList(u, kKeptLinesName);
    // Kept lines are read only when some item is kept by records and the list exists.
    if (!AnyItemIn(u, UpgradeMode::KeptByRecords) || !base::FileExistsPlain(kept)) return;
    try {
        for (const std::wstring& line : ReadLines(u, kept)) {
            const std::wstring entry = base::TrimmedCopy(line);
            std::vector<std::wstring>& lines = u.state.keptFileLines;
            // Entries are matched without case, also against lines added by an earlier call, and
            // blank entries are skipped.
            const bool listed = std::any_of(lines.begin(), lines.end(),
                                            [&entry](const std::wstring& l) { return base::EqualsNoCase(l, entry); });
            if (!entry.empty() && !listed) lines.push_back(entry);
        }
    } catch (const base::RuntimeError& error) {
        u.log(L" - ERROR: The list of the files kept in place could not be read (Error # " +
              std::to_wstring(error.number()) + L"): " + kept);
    }
}

void RemoveOldOverwriteBackups(InPlaceUpgrade& u) {
    // Only the numbered folders the affected records named are set aside; the parent goes only
    // when no subfolder is left.
    const std::wstring backups = base::JoinPath(u.oldFolder, L"OverwriteFileBackups");
    for (const int number : u.state.oldBackupFolders) {
        const std::wstring folder = base::JoinPath(backups, std::to_wstring(number));
        if (!base::FolderExists(folder)) continue;
        u.log(L"");
        u.log(L" - Old version affected OverwriteFileBackups folder found left-behind: " + folder);
        u.log(L" - Removing all files in affected OverwriteFileBackups folder and then removing the folder");
        // The backups wait aside until the installation is complete: a
        // rollback puts them back.
        const std::wstring aside = base::JoinPath(
            u.tempFolder, L"KVXOldBackups-" + std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(number));
        journal::Change change{journal::ChangeKind::FileSetAside, folder, aside};
        change.rollbackOnly = true;
        // Recorded before the move and retracted when the move fails, so the journal holds only
        // moves that happened.
        const journal::Journal::Id id = u.journal.Record(change);
        if (!::MoveFileExW(folder.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
            u.journal.Retract(id);
            const DWORD error = ::GetLastError();
            u.log(L" - Warning: The folder could not be removed (Error # " + std::to_wstring(error) + L"): " + folder);
        }
    }
    if (!base::FolderExists(backups)) return;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(base::JoinPath(backups, L"*").c_str(), &data);
    bool subfolderLeft = false;
    if (find != INVALID_HANDLE_VALUE) {
        // The loop stops at the first real subfolder; "." and ".." do not count, and neither do
        // files.
        do {
            const std::wstring name = data.cFileName;
            subfolderLeft = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
        } while (!subfolderLeft && ::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    if (subfolderLeft) return;
    u.log(L" - There are no more OverwriteFileBackups subfolders, so attemping removal of parent OFB folder");
    ::RemoveDirectoryW(backups.c_str());
    // This installation's own folder stays, even while it is empty.
    if (!base::EqualsNoCase(base::WithoutTrailingBackslash(u.oldFolder), base::WithoutTrailingBackslash(u.newFolder)))
        ::RemoveDirectoryW(u.oldFolder.c_str());
}

}  // namespace engine
