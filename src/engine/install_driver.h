#pragma once

#include "session/session.h"

namespace engine {

// The installation itself: every phase in order, each writing its log lines.
// Returns when the installation completed, or when the file phase sent the
// user back (InstallRunning is then cleared); the fatal paths end the run.
void RunInstallation(session::Session& s);

// The caller's side: an unexpected error inside the driver writes the
// critical-error block, puts back what was changed and ends the run with
// errorExitCode (28 from the wizard, 23 from the patch dialog).
void RunInstallationGuarded(session::Session& s, int errorExitCode);

}  // namespace engine
