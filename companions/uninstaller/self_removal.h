// A running program cannot delete its own file.  The uninstaller therefore
// starts a copy of itself from the temporary folder that waits for it to
// end, then deletes the installed uninstaller and the folders that only
// held it.  The copy inherits the "KVXUNINSTALL" mutex, so whoever waits for
// the uninstaller waits for this last step too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uninstaller {

// Starts the clean-up copy; false when it could not be started.
bool StartCleanupCopy(const std::wstring& ownPath, const std::vector<std::wstring>& paths, HANDLE inheritableMutex);

// The copy's work: wait for the process however long it runs, delete the
// file, remove the folders that are empty, and have its own file deleted
// once it has ended.
void RunCleanup(unsigned long processId, const std::vector<std::wstring>& paths);

}  // namespace uninstaller
