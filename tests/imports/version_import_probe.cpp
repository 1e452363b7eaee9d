// A program that imports the version library by name, as the shipped
// programs once did: the import check has to refuse it.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    DWORD ignored = 0;
    return ::GetFileVersionInfoSizeW(L"kernel32.dll", &ignored) != 0 ? 0 : 1;
}
