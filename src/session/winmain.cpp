#include <windows.h>

#include "base/dynamic_api.h"
#include "base/errors.h"
#include "session/exit.h"
#include "session/session.h"
#include "session/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    session::Session s;
    s.Instance = instance;
    try {
        session::RunStartup(s);
        session::ExitSetup(s);
    } catch (const base::SetupExit& exit) {
        s.ExitCode = exit.code;
    }
    session::RunExitCleanup(s);
    return static_cast<int>(s.ExitCode);
}
