// The installed-program records (uninstall definition file, Add/Remove
// Programs entry) are written by the records work, which is not built yet:
// these calls stand where the install driver makes them and change nothing.
#pragma once

#include "session/session.h"

namespace records {

// Chooses KVXun.dat (or KVXun1.dat ... KVXun999.dat) in the program folder.
void ChooseUninstallDefinitionPath(session::Session& s);
// A patch registers its own removal with the patched program's uninstaller.
void AddPatchUninstallToTarget(session::Session& s);
void WriteUninstallDefinitionFile(session::Session& s);
void WriteAddRemoveProgramsEntry(session::Session& s);

}  // namespace records
