// The "<RUNPROGRAMS>" items, started near the end of the installation.
#pragma once

#include "engine/run_state.h"

namespace engine {

// The phase: each item in order, waited for unless "<NOWAIT>"; a failure is
// logged and the next item runs.
void RunProgramItems(RunState& s);

}  // namespace engine
