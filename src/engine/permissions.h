// The permission phase: each "ACLITEM:" block becomes a run of the
// permission tool that the uninstaller hands out, with the object's security
// saved first to "UninstData\kvxaclrestN.dat" in the program folder so that
// the uninstaller can put it back.  Items meant for removal time are passed
// on unchanged.  Nothing here ends the installation.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// The whole phase: the tool fetched from the uninstaller, the items
// applied, the user told when one failed.  Logs nothing without items or
// without an uninstaller.
void RunPermissionPhase(RunState& s);

// The items, once the tool lies in the temporary folder; true when any
// change failed.
bool ApplyPermissionItems(RunState& s);

// Saves the security of the object a change command names; the restore
// line, or empty when nothing was saved.
std::wstring BackupPermissions(RunState& s, const std::wstring& command, int& backupCount);

}  // namespace engine
