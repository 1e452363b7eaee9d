// HelloApp: the sample package's application, a tiny Windows program that
// shows which folder it was installed in.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    wchar_t path[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = L"Hello from the sample application.\n\nInstalled at:\n";
    text += path;
    // "/quiet" lets scripts check that the installed program starts.
    if (std::wstring(commandLine).find(L"/quiet") != std::wstring::npos) return 0;
    ::MessageBoxW(nullptr, text.c_str(), L"HelloApp", MB_OK | MB_ICONINFORMATION);
    return 0;
}
