#pragma once

#include "engine/run_state.h"

namespace engine {

// The installation itself: every phase in order, each writing its log lines.
// Called through RunInstall (install_run.h), which owns the run around it.
// Returns when the installation completed, or when the file phase sent the
// user back (InstallRunning is then cleared); the fatal paths end the run.
void RunInstallation(RunState& s);

}  // namespace engine
