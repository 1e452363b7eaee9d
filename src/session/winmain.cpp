#include <windows.h>

#include "base/dynamic_api.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    return 0;
}
