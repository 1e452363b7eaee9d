#include <windows.h>

#include "base/dynamic_api.h"
#include "controls/dpi.h"
#include "session/session.h"
#include "session/setup_run.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    // Text stays sharp on high-DPI screens: the forms scale their twips with
    // the real resolution of the screen they stand on (the manifest says the
    // same).
    controls::BecomeDpiAware();
    session::Session s;
    s.Instance = instance;
    return session::RunSetup(s, ::GetCommandLineW());
}
