// Start-up steps that ask Windows about itself or adjust how Windows treats
// this process.
#pragma once

#include "session/session.h"

namespace session {

// Fills the session's operating-system record; OSDIAG: applies once the
// definition has been read.
void IdentifyOperatingSystem(Session& s);
// Visual styles (Windows XP and later) and the data-execution-prevention
// policy for the log.
void ReadVisualStylesAndDep(Session& s);
// Windows 7 without a service pack: tells the Program Compatibility
// Assistant that this setup is handled, so it does not ask afterwards.
void MarkCompatibilityAssistantDone(const Session& s);
// Lets the program's windows stop responding during long steps without being
// replaced by ghost windows.
void DisableWindowGhosting(const Session& s);

}  // namespace session
