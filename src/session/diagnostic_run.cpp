#include "session/diagnostic_run.h"

namespace session {

void RunDiagnosticLog(Session&) {}

}  // namespace session
