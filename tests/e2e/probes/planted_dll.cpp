// Stands in for a DLL that someone put beside a program (a Downloads folder)
// under the name of a DLL the program uses: when Windows loads it, it leaves
// a mark "<dll>-<process id>.mark" naming the program in the folder that
// KVX_PLANTED_MARKS names (in its own folder without it).  Built without the
// C runtime, so that it can stand in for that too, and importing only
// kernel32.
#include <windows.h>

namespace {

void AppendNumber(wchar_t* text, DWORD number) {
    wchar_t digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + number % 10);
        number /= 10;
    } while (number != 0);
    wchar_t* end = text + ::lstrlenW(text);
    while (n > 0) *end++ = digits[--n];
    *end = L'\0';
}

void LeaveMark(HINSTANCE self) {
    wchar_t own[MAX_PATH];
    const DWORD ownLength = ::GetModuleFileNameW(self, own, MAX_PATH);
    if (ownLength == 0 || ownLength >= MAX_PATH) return;
    wchar_t* name = own;
    for (wchar_t* c = own; *c != L'\0'; ++c)
        if (*c == L'\\') name = c + 1;

    wchar_t mark[MAX_PATH + 40];
    const DWORD folderLength = ::GetEnvironmentVariableW(L"KVX_PLANTED_MARKS", mark, MAX_PATH);
    if (folderLength == 0 || folderLength >= MAX_PATH) {
        ::lstrcpynW(mark, own, static_cast<int>(name - own));
    }
    if (::lstrlenW(mark) + ::lstrlenW(name) + 20 >= MAX_PATH + 40) return;
    ::lstrcatW(mark, L"\\");
    ::lstrcatW(mark, name);
    ::lstrcatW(mark, L"-");
    AppendNumber(mark, ::GetCurrentProcessId());
    ::lstrcatW(mark, L".mark");

    wchar_t program[MAX_PATH];
    const DWORD programLength = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    HANDLE file = ::CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, program, programLength * sizeof(wchar_t), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI PlantedDllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) LeaveMark(self);
    return TRUE;
}
