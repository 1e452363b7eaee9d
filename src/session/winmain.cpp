#include <windows.h>

#include "base/dynamic_api.h"
#include "session/session.h"
#include "session/setup_run.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    // Text stays sharp on high-DPI screens: the forms scale their twips with
    // the real resolution (Vista and later; the manifest says the same).
    using SetProcessDpiAwareFn = BOOL(WINAPI*)();
    if (auto dpiAware = base::ResolveSystem<SetProcessDpiAwareFn>(L"user32.dll", "SetProcessDPIAware")) dpiAware();
    session::Session s;
    s.Instance = instance;
    return session::RunSetup(s, ::GetCommandLineW());
}
