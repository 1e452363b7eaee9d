// Undoing an installation that failed or was cancelled before its uninstall
// definition file was written: new files and folders go, replaced files
// come back from their backups.
#pragma once

#include <string>
#include <vector>

#include "session/session.h"

namespace engine {

// Every error is ignored: the rollback goes on with the next entry, and it
// never deletes a backup that it could not put back.
void RollBackInstallation(session::Session& s);

// The "backup<TO>original" lines of a backup index, in file order.
struct BackupEntry {
    std::wstring backupName;
    std::wstring originalPath;
};
std::vector<BackupEntry> ParseBackupIndex(const std::wstring& text);

}  // namespace engine
