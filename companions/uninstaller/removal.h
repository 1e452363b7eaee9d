// Removing an installation as its uninstall definition file records it.
#pragma once

#include <string>
#include <vector>

#include "records/uninstall_reading.h"
#include "uninstall_log.h"

namespace uninstaller {

struct RemovalResult {
    bool succeeded = true;
    // Files in use were scheduled for removal at the next restart.
    bool restartNeeded = false;
    // Left for the clean-up copy because this program runs from them: its
    // own file, then folders to remove once they are empty.
    std::vector<std::wstring> leftForCleanup;
};

RemovalResult RemoveInstallation(const records::InstalledRecord& record, const std::wstring& definitionPath,
                                 const std::wstring& ownPath, bool keepRegistry, UninstallLog& log);

// Registers (or with unregister, unregisters) a library through the
// system's registration tool in the library's bitness.
void RegisterLibrary(const std::wstring& path, bool is64Bit, UninstallLog& log, bool unregister = false);

enum class Removed { Now, AtRestart, Failed };
// Removes a file, or schedules it for removal at restart when it is in use.
Removed RemoveFile(const std::wstring& path, UninstallLog& log);

}  // namespace uninstaller
