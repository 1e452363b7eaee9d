// One run of a package at a time on the whole machine: two runs of the same
// package would both write its records and its Add/Remove Programs entry,
// and each would take the other's files for its own.
#pragma once

#include "engine/run_state.h"

namespace engine {

// Claims the package for this process (held until it ends).  When another
// run has it, an interactive start brings that run's window to the front,
// an unattended one waits a little for it to end; otherwise the run ends
// with exit code 38.
void ClaimTheRun(RunState& s);

// Whether this process holds the package's claim.
bool HoldsTheRun(const RunState& s);

}  // namespace engine
