// The run's Add/Remove Programs entry, from what the run knows (its values
// and their order: records/add_remove_programs.h).
#pragma once

#include "engine/run_state.h"

namespace engine {

// Writes the entry in the run's hive and registry view (nothing without an
// uninstaller) and records its undo line first.  Every error is ignored, as
// the entry only helps the user.
void WriteAddRemoveProgramsEntry(RunState& s);

}  // namespace engine
