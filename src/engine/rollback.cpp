#include "engine/rollback.h"
#include "engine/driver_phases.h"
#include "engine/upgrade_carry.h"
#include "engine/upgrade_in_place.h"
#include "engine/upgrade_recovery.h"

#include "base/dynamic_api.h"
#include "base/file_system.h"
#include "base/text.h"
#include "journal/task_service.h"
#include "journal/undo.h"
#include "records/companions.h"

namespace engine {

namespace {

void RemoveRestorePoint(RunState& s) {
    if (s.SkipRestorePoint || s.RestorePointSequence == 0) return;
    using RemoveFn = DWORD(WINAPI*)(DWORD);
    if (auto remove = base::ResolveSystem<RemoveFn>(L"srclient.dll", "SRRemoveRestorePoint"))
        remove(static_cast<DWORD>(s.RestorePointSequence));
    s.RestorePointSequence = 0;
}

}  // namespace

void TakeBackJournal(RunState& s) {
    // The journal's tasks were recorded after the files they may start, so
    // taking it back in reverse deletes them before those files go.
    s.UninstallTaskRecords.clear();
    if (!s.journal.Empty()) {
        journal::UndoOptions options;
        options.mode = journal::UndoMode::Rollback;
        options.defaultView64 = s.InstallAs64Bit && s.os.OsIs64Bit;
        options.log = [&s](const std::wstring& text) { s.log.WriteEvent(L" - Rollback: " + text); };
        options.carriedStayIn = CarriedFilesStayIn(s);
        journal::UndoChanges(s.journal.Changes(), options);
    }
    s.journal.Clear();
    s.journal.Discard();
}

void RollBackInstallation(RunState& s) {
    // Both indexes are written out first: a backup the index lists must be
    // complete before anything is put back.
    for (int* slot : {&s.run.filesDone.overwriteIndexSlot, &s.run.filesDone.versionedIndexSlot}) {
        try {
            s.files.Close(*slot);
        } catch (const base::RuntimeError&) {
        }
        *slot = 0;
    }
    TakeBackJournal(s);
    // An in-place upgrade's edited copies of the old records: the journal
    // has put the originals back.
    if (!s.run.upgrade.affectedRecords.empty()) {
        InPlaceUpgrade records = InPlaceUpgradeOf(s);
        DropEditedRecords(records);
    }
    FilesDone& done = s.run.filesDone;
    done.createdFolders = 0;
    done.overwriteBackupFolder = done.versionedBackupFolder = done.versionedBackups = 0;

    for (const wchar_t* name : {L"KVXTEMP.GIF", L"KVXAnimSupport.EXE", L"KVXIU.EXE", L"KVX-SetACL.exe"})
        base::DeleteFileQuietly(base::JoinPath(s.TempFolder, name));
    if (!s.UninstallerExeName.empty())
        base::DeleteFileQuietly(base::JoinPath(s.TempFolder, records::UninstallerTempName(phases::UninstallerName(s))));
    if (!s.UserTempFolder.empty()) base::DeleteFileQuietly(base::JoinPath(s.UserTempFolder, L"KVX-SetACL.exe"));

    ReverseUpgradeOnRollback(s);
    s.run.inUse.folderNumber = 0;
    RemoveRestorePoint(s);
}

}  // namespace engine
