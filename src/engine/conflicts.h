// Running programs that hold files the installation is about to replace.
// This lists the running processes in the log and finds those that run from
// a file the package installs.  Asking the user to close them and ending
// them (Restart Manager, the close-programs dialog) come with the
// conflicting-processes work; until then they are only reported.
#pragma once

#include "session/session.h"

namespace engine {

void ResolveConflictingProcesses(session::Session& s);

}  // namespace engine
