/*
 * Keeps copies of the files the install replaces, so that a rollback or the uninstaller can
 * restore them. Each kind of backup has a parent folder under InstallFolder with numbered
 * subfolders. A run takes the lowest free number and records the folder and its index in the
 * journal as rollback-only changes. BackUp makes the folder when needed, opens the index for
 * append into a file slot held in run.filesDone, copies the file under a free name and appends an
 * index line. FlushBackupIndexes closes the slots and FinishBackupFolders marks indexes read-only
 * and folders hidden, so both belong after the last backup.
 */
#include "engine/file_backups.h"

#include "base/file_system.h"
#include "base/text.h"
#include "engine/file_copy.h"
#include "fileio/text_encoding.h"
#include "journal/stored_forms.h"

namespace engine {

// Names are compared without regard to case, as Windows file names are. For example, with
// report.txt and report.txt1 taken, n=1 gives report.txt1, which is taken, so n=2 gives
// report.txt2.
std::wstring FreeBackupName(std::wstring_view fileName, const std::vector<std::wstring>& taken) {
    auto isTaken = [&](const std::wstring& name) {
        for (const std::wstring& t : taken)
            if (base::EqualsNoCase(t, name)) return true;
        return false;
    };
    std::wstring name(fileName);
    for (int n = 1; isTaken(name); ++n) name = std::wstring(fileName) + std::to_wstring(n);
    return name;
}

std::wstring LatestBackupName(std::wstring_view fileName, const std::vector<std::wstring>& present) {
    std::wstring best;
    long long bestNumber = -1;
    for (const std::wstring& name : present) {
        if (!base::StartsWithNoCase(name, fileName)) continue;
        const std::wstring_view rest = std::wstring_view(name).substr(fileName.size());
        long long number = 0;
        if (!rest.empty()) {
            if (rest.size() > 9 || rest.find_first_not_of(L"0123456789") != std::wstring_view::npos) continue;
            number = std::stoll(std::wstring(rest));
        }
        if (number > bestNumber) {
            bestNumber = number;
            best = name;
        }
    }
    return best;
}

// Counting starts at 1 and the first gap is used. So if folders 1 and 3 exist, 2 is chosen.
int LowestFreeNumber(bool (*exists)(const std::wstring& parent, int n), const std::wstring& parent) {
    int n = 1;
    while (exists(parent, n)) ++n;
    return n;
}

namespace {

// The two int fields are references into run.filesDone, so a number or slot set through a
// BackupKind lasts beyond the call.
struct BackupKind {
    const wchar_t* folderName;  // "OverwriteFileBackups" / "SystemFileBackups"
    int& folderNumber;
    int& indexSlot;
};

bool NumberedFolderExists(const std::wstring& parent, int n) {
    return base::FolderExists(base::JoinPath(parent, std::to_wstring(n)));
}

// Subfolders are skipped. A folder that cannot be listed gives an empty list, and FreeBackupName
// then returns the plain name.
std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(base::JoinPath(folder, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

std::wstring NumberedFolder(const RunState& s, const BackupKind& kind) {
    return base::JoinPath(base::JoinPath(s.InstallFolder, kind.folderName), std::to_wstring(kind.folderNumber));
}

// The backup folders and index are the run's own: a rollback takes them
// away with the backups, the uninstaller finds them by their number.
void MakeRecordedFolder(RunState& s, const std::wstring& folder) {
    journal::Change change{journal::ChangeKind::FolderCreated, folder};
    change.rollbackOnly = true;
    const journal::Journal::Id record = s.journal.Record(std::move(change));
    // The change is recorded before the folder is made. When CreateDirectoryW fails, including
    // when the folder already exists, the record is withdrawn, so a rollback never removes a
    // folder this run did not make.
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) s.journal.Retract(record);
}

void MakeBackupFolder(RunState& s, BackupKind& kind) {
    const std::wstring parent = base::JoinPath(s.InstallFolder, kind.folderName);
    const std::wstring name = kind.folderName;
    // A new parent always starts at number 1. An existing parent gets the lowest number not yet
    // used.
    if (!base::FolderExists(parent)) {
        s.log.WriteEvent(L" - Make " + name + L" folder");
        MakeRecordedFolder(s, parent);
        kind.folderNumber = 1;
        MakeRecordedFolder(s, NumberedFolder(s, kind));
        s.log.WriteEvent(L" - " + name + L" folder created");
    } else {
        kind.folderNumber = LowestFreeNumber(NumberedFolderExists, parent);
        const std::wstring number = std::to_wstring(kind.folderNumber);
        s.log.WriteEvent(L" - Make " + name + L" #" + number + L" folder");
        MakeRecordedFolder(s, NumberedFolder(s, kind));
        s.log.WriteEvent(L" - " + name + L" #" + number + L" folder created");
    }
}

void OpenIndex(RunState& s, BackupKind& kind) {
    const std::wstring index = base::JoinPath(NumberedFolder(s, kind), kBackupIndexName);
    const std::wstring name = kind.folderName;
    // A missing index is recorded as rollback-only before the append below creates it. An existing
    // index not yet open in this run has its attributes reset, since FinishBackupFolders leaves
    // indexes read-only and the append must be able to write.
    if (!base::FileExistsPlain(index)) {
        s.log.WriteEvent(L" - Start " + name + L" index file in folder " + std::to_wstring(kind.folderNumber));
        journal::Change change{journal::ChangeKind::BackupIndex, index};
        change.rollbackOnly = true;
        s.journal.Record(std::move(change));
    } else if (kind.indexSlot != 0) {
        return;
    } else {
        s.log.WriteEvent(L" - Open " + name + L" index file for append");
        ::SetFileAttributesW(index.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // Whichever branch ran, an index that already holds a slot is not opened a second time.
    if (kind.indexSlot != 0) return;
    const int slot = s.files.FreeSlot();
    // The paths it lists lie mostly in the program folder: when the
    // definition's encoding cannot hold that, the index is UTF-16.
    const std::int32_t codePage = fileio::CodePageCarries(s.InstallFolder, s.DefinitionCodePage)
                                      ? s.DefinitionCodePage
                                      : fileio::kCodePageUtf16Le;
    s.files.OpenForAppend(index, slot, codePage, true);
    kind.indexSlot = slot;
}

// Keeps a copy of the file in the kind's numbered folder and lists it.
void BackUp(RunState& s, BackupKind& kind, bool makeFolder, const std::wstring& targetPath,
            const std::wstring& fileName, bool is64) {
    // makeFolder is true for the first backup of the kind in this run, so the run gets its own
    // numbered folder. folderNumber 0 means no folder has been chosen yet.
    if (makeFolder || kind.folderNumber == 0) MakeBackupFolder(s, kind);
    OpenIndex(s, kind);
    const std::wstring name = kind.folderName;
    s.log.WriteEvent(L" - Back up original file to " + name + L" folder");
    const std::wstring folder = NumberedFolder(s, kind);
    const std::wstring backupName = FreeBackupName(fileName, FileNamesIn(folder));
    if (backupName != fileName)
        s.log.WriteEvent(L" - A file with that name already exists in the backup folder - renaming");
    const std::wstring backup = base::JoinPath(folder, backupName);
    // The backup is journalled before the copy, so a rollback knows of it even when the copy fails
    // partway.
    journal::Change change{journal::ChangeKind::FileBackedUp, targetPath, backup};
    change.rollbackOnly = true;
    s.journal.Record(std::move(change));
    // The original may be replaced only once a complete copy of it is safe.
    if (!BestFileCopy(s, targetPath, backup, false, false, -1, 0) || FileSize(backup) != FileSize(targetPath))
        throw base::RuntimeError(75, L"BackupFile", L"The original file could not be backed up: " + targetPath);
    // The index line is written only after the copy has passed the size check, so every line names
    // a complete backup.
    s.files.WriteText(kind.indexSlot, journal::BackupIndexLine(backupName, targetPath, is64), fileio::kCodePageAuto, true);
}

}  // namespace

void BackupOverwritten(RunState& s, const std::wstring& targetPath, const std::wstring& fileName) {
    BackupKind kind{kOverwriteBackupsFolder, s.run.filesDone.overwriteBackupFolder, s.run.filesDone.overwriteIndexSlot};
    // A new folder is made when overwrittenFiles is 1, that is, on the first overwrite counted by
    // the caller.
    BackUp(s, kind, s.run.filesDone.overwrittenFiles == 1, targetPath, fileName, false);
}

void BackupVersioned(RunState& s, const std::wstring& targetPath, const std::wstring& fileName, bool is64,
                     int mode) {
    BackupKind kind{kVersionedBackupsFolder, s.run.filesDone.versionedBackupFolder, s.run.filesDone.versionedIndexSlot};
    if (mode == 0) {
        ++s.run.filesDone.versionedBackups;
        BackUp(s, kind, s.run.filesDone.versionedBackups == 1, targetPath, fileName, is64);
        return;
    }
    // Any mode other than 0 or -1 does nothing. So does -1 when no versioned folder was made in
    // this run.
    if (mode != -1 || kind.folderNumber == 0) return;
    s.log.WriteEvent(L" - Restoring file from SystemFileBackups folder to original location");
    const std::wstring folder = NumberedFolder(s, kind);
    // The newest copy of that name is restored and then deleted. When the last counted backup has
    // been undone, the index is closed and deleted and the folders are removed.
    const std::wstring latest = LatestBackupName(fileName, FileNamesIn(folder));
    if (latest.empty()) return;
    const std::wstring backup = base::JoinPath(folder, latest);
    BestFileCopy(s, backup, targetPath, false, false, -1, 0);
    s.log.WriteEvent(L" - Deleting file from SystemFileBackups folder");
    base::DeleteFileQuietly(backup);
    if (--s.run.filesDone.versionedBackups > 0) return;
    s.files.Close(kind.indexSlot);
    kind.indexSlot = 0;
    base::DeleteFileQuietly(base::JoinPath(folder, kBackupIndexName));
    ::RemoveDirectoryW(folder.c_str());
    if (kind.folderNumber == 1)
        ::RemoveDirectoryW(base::JoinPath(s.InstallFolder, kVersionedBackupsFolder).c_str());
    // Number 0 makes the next backup choose a folder afresh.
    kind.folderNumber = 0;
}

void FlushBackupIndexes(RunState& s) {
    if (s.run.filesDone.overwriteIndexSlot != 0) {
        s.log.WriteEvent(L" - Close overwrite index file");
        s.files.Close(s.run.filesDone.overwriteIndexSlot);
        s.run.filesDone.overwriteIndexSlot = 0;
    }
    if (s.run.filesDone.versionedIndexSlot != 0) {
        s.log.WriteEvent(L" - Close SystemFileBackups index file");
        s.files.Close(s.run.filesDone.versionedIndexSlot);
        s.run.filesDone.versionedIndexSlot = 0;
    }
}

// This runs only for kinds that got a folder in this run. Each call replaces all attributes, so
// the index becomes read-only alone and each folder hidden alone.
void FinishBackupFolders(RunState& s) {
    auto finish = [&](const wchar_t* folderName, int number) {
        if (number == 0) return;
        const std::wstring parent = base::JoinPath(s.InstallFolder, folderName);
        const std::wstring folder = base::JoinPath(parent, std::to_wstring(number));
        ::SetFileAttributesW(base::JoinPath(folder, kBackupIndexName).c_str(), FILE_ATTRIBUTE_READONLY);
        ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
        ::SetFileAttributesW(parent.c_str(), FILE_ATTRIBUTE_HIDDEN);
    };
    finish(kOverwriteBackupsFolder, s.run.filesDone.overwriteBackupFolder);
    finish(kVersionedBackupsFolder, s.run.filesDone.versionedBackupFolder);
}

}  // namespace engine
