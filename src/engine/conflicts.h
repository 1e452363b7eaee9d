// Running programs that hold files the installation is about to replace:
// found through a Restart Manager session (where Windows has one) and by
// comparing the running programs with the files to install, closed after
// the user agreed (a silent run agrees by itself), so that the files can be
// replaced now instead of at the next restart.
#pragma once

#include "engine/run_state.h"

namespace engine {

// The whole check; may end the run with exit code 7 when programs that
// must go cannot be ended.
void ResolveConflictingProcesses(RunState& s);

}  // namespace engine
