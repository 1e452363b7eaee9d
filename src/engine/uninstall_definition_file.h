// The uninstall definition file in the program folder: its name is chosen
// right after the files are in place (later phases name helper tasks after
// its number), and it is written once every phase that adds to its lists
// has run.
#pragma once

#include "engine/run_state.h"

namespace engine {

// Sets UninstallDefinitionPath and UninstallDefinitionNumber: KVXun.dat, or
// the first free KVXun<n>.dat; KVXun999.dat is overwritten when all are taken.
void ChooseUninstallDefinitionPath(RunState& s);
// Writes the whole file in the definition's encoding, hidden and read-only.
// A failure is shown to the user and the installation goes on.
void WriteUninstallDefinitionFile(RunState& s);

}  // namespace engine
