// Reversing recorded changes.  One routine per kind of change serves both
// the rollback of a run that failed, was cancelled or was killed, and the
// uninstaller; where the two must differ, the mode says so.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "journal/change.h"
#include "journal/stored_forms.h"

namespace journal {

enum class UndoMode {
    Rollback,   // the run is taken back: the computer ends as it was before it
    Uninstall,  // the installation is removed as its records describe it
};

struct UndoOptions {
    UndoMode mode = UndoMode::Rollback;
    bool defaultView64 = false;  // the view of registry lines without a marker
    bool keepRegistry = false;   // leave the registry as it is ("/NR")
    std::wstring ownPath;        // the running uninstaller: left for its clean-up copy
    std::vector<std::wstring> keptFiles;  // never removed, not even by a pattern
    // Files carried into this folder stay there instead of going back where
    // they came from (what they came from is gone; a later run carries
    // them on).
    std::wstring carriedStayIn;
    std::function<void(const std::wstring&)> log;
    // Where lines under HKEY_CURRENT_USER go: the hive of the user the
    // installation worked for, when that is not this process's own user.
    HKEY currentUserRoot = nullptr;
    // Called after each change with the number undone so far.
    std::function<void(std::size_t)> afterChange;
};

struct UndoResult {
    bool restartNeeded = false;  // files in use go at the next restart
    bool ownFileListed = false;
    // What is still there although the records say it should go: named to
    // the user, never reported as removed.
    std::vector<std::wstring> notUndone;
    // Created folders still present afterwards, in the order they were tried.
    std::vector<std::wstring> foldersLeft;
};

// Undoes the changes from the last to the first.  Every failure is logged
// and the next change is undone all the same.
UndoResult UndoChanges(const std::vector<Change>& changes, const UndoOptions& options);

// Carries out one registry undo line: the Windows error code, 0 for
// success; a key or value that is already gone counts as removed.  A key is
// deleted with everything in it, or with onlyIfEmpty only when it holds
// nothing (ERROR_DIR_NOT_EMPTY otherwise).  A line under HKEY_CURRENT_USER
// goes to currentUser when one is given.
long ApplyUndoLine(const UndoLine& line, bool defaultView64, bool onlyIfEmpty = false, HKEY currentUser = nullptr);

// Registers (or unregisters) a library through the system's registration
// tool of the library's bitness; true when it ended with exit code 0.
bool RunRegistrationTool(const std::wstring& path, bool is64Bit, bool unregister,
                         const std::function<void(const std::wstring&)>& log);

}  // namespace journal
