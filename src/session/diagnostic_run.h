#pragma once

#include "session/session.h"

namespace session {

// The diagnostic run ("/DIAG" alone): the log with the diagnostic blocks is
// written, closed and opened in Notepad; nothing is installed.
void RunDiagnosticLog(Session& s);

}  // namespace session
