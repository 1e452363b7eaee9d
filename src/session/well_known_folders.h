// The system's well-known folders, read from the shell on the running
// Windows, with the fall-backs used when a query gives nothing.
#pragma once

#include "session/session.h"

namespace session {

// Temporary, Windows, system (and the 32-bit system folder on 64-bit
// Windows), fonts, common and local application data.
void FillWellKnownFolders(Session& s);

// Program Files and Common Files: the 64-bit folders for a 64-bit install on
// 64-bit Windows (this 32-bit process is otherwise shown the x86 ones).
void FindProgramFilesFolders(Session& s);

}  // namespace session
