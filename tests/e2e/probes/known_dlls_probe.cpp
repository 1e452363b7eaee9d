// Imports the Known DLLs that Setup.exe imports, and nothing else: what
// Wine loads for it from its folder is what Wine's own versions of those
// DLLs pull in (Windows takes their dependencies from the system folder).
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HKEY key = nullptr;
    ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
    if (key != nullptr) ::RegCloseKey(key);
    ::DeleteObject(::GetStockObject(WHITE_BRUSH));
    ::CoInitialize(nullptr);
    ::SysFreeString(::SysAllocString(L"probe"));
    ::CoUninitialize();
    int count = 0;
    ::LocalFree(::CommandLineToArgvW(L"probe", &count));
    return ::GetSystemMetrics(SM_CXSCREEN) >= 0 ? 0 : 1;
}
