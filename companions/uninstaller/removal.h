// Removing an installation as its uninstall definition file records it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "journal/installed_record.h"
#include "records/user_reach.h"
#include "uninstall_log.h"
#include "user_hive.h"

namespace uninstaller {

struct RemovalResult {
    // Everything the records list is gone (or goes at the next restart).
    bool succeeded() const { return notRemoved.empty(); }
    // What is still there although the records say it should go.
    std::vector<std::wstring> notRemoved;
    // Files in use were scheduled for removal at the next restart.
    bool restartNeeded = false;
    // Left for the clean-up copy because this program runs from them: its
    // own file, then folders to remove once they are empty.
    std::vector<std::wstring> leftForCleanup;
};

// With `reach`, the record is a per-user installation's: what lies beyond
// that user's reach is logged and left alone.  `beforeRecordGoes` runs
// once the changes are undone, right before the record is deleted (a
// removal stopped there and run again runs it again).  With `userHive`
// naming another account's hive, the lines under HKEY_CURRENT_USER go there,
// or are left (and named) when it could not be reached.
RemovalResult RemoveInstallation(const journal::InstalledRecord& record, const std::wstring& definitionPath,
                                 const std::wstring& ownPath, bool keepRegistry, const records::UserReach* reach,
                                 UninstallLog& log, const std::function<void()>& beforeRecordGoes = {},
                                 const UserHive* userHive = nullptr);

// A removal stopped right after its record went leaves the overwrite
// backups' index alone in its folder (every backup is back in its place by
// then): the index and the folders it leaves empty go.
void RemoveLoneBackupIndexes(const std::wstring& programFolder, UninstallLog& log);

}  // namespace uninstaller
