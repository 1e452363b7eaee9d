// The demo's walk through the sample package's wizard, the way a person
// walks it: the splash, the folder changed through "Change", the desktop
// shortcut unticked, the licence accepted, the document type left ticked,
// the progress, and the finish page with its boxes unticked.  Each screen is
// saved as a picture (KVX_SCREENSHOT_DIR) and each step printed; the exit
// code is Setup.exe's, or 1 when a screen did not come.
//
//   wizard-walk.exe <Setup.exe> <folder to install into>
#include <windows.h>

#include <cstdio>
#include <string>

#include "fixture/environment.h"
#include "fixture/gui.h"

namespace {

int Missing(const wchar_t* what) {
    std::wprintf(L"  %ls did not come\n", what);
    return 1;
}

void Step(const wchar_t* text, const std::wstring& picture) {
    e2e::Settle();
    e2e::Screenshot(picture);
    std::wprintf(L"  %ls\n", text);
}

int Walk(const std::wstring& setupPath, const std::wstring& folder) {
    const std::wstring packageFolder = setupPath.substr(0, setupPath.rfind(L'\\'));
    e2e::RunningSetup setup(setupPath, L"", packageFolder, e2e::EnvironmentValue(L"TEMP"));
    if (setup.waitForWindow(L"") == nullptr) return Missing(L"the splash");
    Step(L"splash", L"sample-0-splash");
    HWND wizard = setup.waitForWindow(L"Hello Sample Install");
    if (wizard == nullptr) return Missing(L"the wizard");
    Step(L"folder screen", L"sample-1-folder");
    if (!e2e::ChooseFolderThroughChange(setup, wizard, folder, L"sample")) return Missing(L"the folder browser");
    std::wprintf(L"  folder changed through \"Change\" to %ls\n", folder.c_str());
    HWND desktop = e2e::WaitForChild(wizard, L"Place shortcut on Desktop");
    if (desktop == nullptr) return Missing(L"the desktop shortcut box");
    e2e::SetCheck(desktop, false);
    Step(L"desktop shortcut unticked", L"sample-1b-shortcuts");
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    HWND agree = e2e::WaitForChild(wizard, L"I have read this, understand it, and agree to it");
    if (agree == nullptr) return Missing(L"the licence screen");
    Step(L"licence screen", L"sample-4-licence");
    e2e::Click(agree);
    e2e::Settle();
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    if (e2e::WaitForChild(wizard, L".hlo") == nullptr) return Missing(L"the settings screen");
    Step(L"settings screen: the .hlo document type is offered, ticked", L"sample-4b-settings");
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    e2e::Screenshot(L"sample-5-installing");
    std::wprintf(L"  installing\n");
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(120));
    if (ok == nullptr) return Missing(L"the finish screen");
    for (const wchar_t* box : {L"Open the Hello Sample program when you click OK", L"Open the README file when you click OK"})
        if (HWND found = e2e::WaitForChild(wizard, box)) e2e::SetCheck(found, false);
    Step(L"finish screen, its boxes unticked", L"sample-6-finish");
    e2e::Click(ok);
    const DWORD code = setup.waitForExit();
    std::wprintf(L"  Setup.exe ended with exit code %lu\n", code);
    return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: wizard-walk.exe <Setup.exe> <folder to install into>\n");
        return 2;
    }
    try {
        return Walk(argv[1], argv[2]);
    } catch (const std::exception&) {
        return Missing(L"Setup.exe");
    }
}
