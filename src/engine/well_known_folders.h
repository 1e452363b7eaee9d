// The system's well-known folders, read from the shell on the running
// Windows, with the fall-backs used when a query gives nothing.
#pragma once

#include "engine/run_state.h"

namespace engine {

// Temporary, Windows, system (and the 32-bit system folder on 64-bit
// Windows), fonts, common and local application data.
void FillWellKnownFolders(RunState& s);

// Program Files and Common Files: the 64-bit folders for a 64-bit install on
// 64-bit Windows (this 32-bit process is otherwise shown the x86 ones).
void FindProgramFilesFolders(RunState& s);

}  // namespace engine
