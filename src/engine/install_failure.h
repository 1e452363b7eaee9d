// How an installation that failed on an error ends: everything it did is
// taken back, and the user (or the silent report) is told why.
#pragma once

#include "base/errors.h"
#include "engine/run_state.h"

namespace engine {

// Rolls the installation back, then ends the run: a full drive with exit
// code 14 and the place that did not fit, any other error with exitCode and
// the error's own words after the general message.
[[noreturn]] void EndFailedInstallation(RunState& s, const base::RuntimeError& error, int exitCode);

}  // namespace engine
