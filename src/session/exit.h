// The single way out of the program.  ExitSetup throws SetupExit; wWinMain
// catches it, runs the exit clean-up and returns ExitCode to Windows.
#pragma once

#include "session/session.h"

namespace session {

[[noreturn]] void ExitSetup(Session& s);

// Ends the run with an exit code (sets ExitCode, then ExitSetup).
[[noreturn]] void ExitWith(Session& s, int exitCode);

// What ExitSetup does before the process ends: helper files deleted, file
// slots closed, the log shown on request, the designated temporary folder
// removed.  Every error is ignored.
void RunExitCleanup(Session& s);

}  // namespace session
