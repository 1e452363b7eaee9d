// The permission tool's command lines as the permission phase builds them
// from a permission item, and what its exit codes mean to the phase.  Text
// only: nothing here touches the machine.
#pragma once

#include <optional>
#include <string>

#include "definition/definition_blocks.h"

namespace engine {

// The change command of an item that names a file, folder or registry key.
std::wstring ChangeCommand(const definition::PermissionItem& item, const std::wstring& trustee);

// What a backup of the object that a change command names needs; nothing
// for a command on another kind of object, or one without "-on" before
// "-ot".
struct BackupPlan {
    std::wstring objectText;  // as it stands in the command, quotes included
    std::wstring type;        // "file" or "reg"
    std::wstring parts;       // "d,s", "d", "s", with ",o" and ",g"
    std::wstring recursion;   // empty: none
};
std::optional<BackupPlan> PlanBackup(const std::wstring& command);
std::wstring BackupCommand(const BackupPlan& plan, const std::wstring& backupFile);
std::wstring RestoreCommand(const std::wstring& backupFile, bool asLoggedOnUser);

// The tool's exit code after a change: the log line, whether it counts as
// an error, and whether the restore line is kept.
struct ChangeOutcome {
    std::wstring logLine;
    bool error = true;
    bool keepRestore = false;
};
ChangeOutcome OutcomeOfChange(unsigned long code);

// 0 becomes 99 when the tool's output says access was denied.
unsigned long WithAccessDenied(unsigned long code, const std::wstring& output);

}  // namespace engine
