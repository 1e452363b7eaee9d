// One change the installation made to the computer, as the journal keeps
// it: enough to reverse it, whether the reversal is a rollback of this run or
// the uninstaller working from the records years later.  A new kind of
// change is one value here, its stored form and its undo.
#pragma once

#include <string>
#include <utility>

namespace journal {

enum class ChangeKind {
    FolderCreated,      // path: a folder this run made; removed again when empty
    FileInstalled,      // path: a file this run put in place (or began to)
    ExtraFile,          // path: a file a later phase made: a shortcut, a helper
    FileBackedUp,       // path: the original; data: its backup copy's full path
    FileSetAside,       // path: a file replaced for this run only; data: where it waits until the run completes
    BackupIndex,        // path: a backup folder's index file
    ReplacedAtRestart,  // path: a file in use; data: the copy staged to replace it at the restart
    RegistryUndo,       // data: the undo line that reverses one registry change
    // path: where a file of the user's was; data: where it was carried to
    // (an upgrade's temporary area, then its place in the new version).
    FileCarried,
    // path: a scheduled task this run created; data: its folder.  Deleted
    // by a rollback, also of a run that was killed; the uninstaller deletes
    // it from the task lines of the records.
    TaskCreated,
};

// Where a file replaced for this run only waits (FileSetAside's data).
inline std::wstring SetAsideName(const std::wstring& path) { return path + L".kvxaside"; }

struct Change {
    Change() = default;
    Change(ChangeKind changeKind, std::wstring changePath, std::wstring changeData = {})
        : kind(changeKind), path(std::move(changePath)), data(std::move(changeData)) {}

    ChangeKind kind = ChangeKind::FileInstalled;
    std::wstring path;
    std::wstring data;
    int view = 0;             // a file's bitness: 64, 32, or 0 for an ordinary file
    bool library = false;     // a shared library: counted under SharedDLLs
    bool registered = false;  // self-registered: unregistered before it goes
    // Reversed by a rollback of this run only; the uninstall definition file
    // does not list it (a registry change the package keeps, a backup folder,
    // the records themselves).
    bool rollbackOnly = false;
};

}  // namespace journal
