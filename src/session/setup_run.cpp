/*
 * A SetupExit thrown by start-up or ExitSetup only records its code; the exit cleanup runs either
 * way.
 */
#include "session/setup_run.h"

#include "base/errors.h"
#include "session/exit.h"
#include "session/startup.h"

namespace session {

int RunSetup(Session& s, std::wstring_view commandLine) {
    try {
        RunStartup(s, commandLine);
        ExitSetup(s);
    } catch (const base::SetupExit& exit) {
        s.ExitCode = exit.code;
    }
    RunExitCleanup(s);
    return static_cast<int>(s.ExitCode);
}

}  // namespace session
