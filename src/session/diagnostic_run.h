#pragma once

#include "session/session.h"

namespace session {

// The diagnostic run ("/DIAG" alone): the log with its diagnostic blocks is
// written and opened.  The log comes with the installation log work; until
// then the diagnostic run writes nothing.
void RunDiagnosticLog(Session& s);

}  // namespace session
