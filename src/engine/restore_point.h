// A System Restore point around the installation (Windows XP and later).
// Where System Restore is missing or refuses, the installation goes on.
#pragma once

#include "engine/run_state.h"

namespace engine {

// Decides whether a restore point is made (settings and "/SRN", "/SRY").
bool RestorePointWanted(const RunState& s);
void BeginRestorePoint(RunState& s);
void EndRestorePoint(RunState& s);

}  // namespace engine
