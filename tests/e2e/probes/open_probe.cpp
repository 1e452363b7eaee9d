// A program that a file association opens documents with: it leaves
// "<document>.opened" beside the document it was given, holding its whole
// command line (UTF-16 with its mark), so a test sees that the shell started it and with what.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring marker = std::wstring(argv[1]) + L".opened";
    HANDLE file = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    const wchar_t* line = ::GetCommandLineW();
    const wchar_t mark = 0xFEFF;
    DWORD written = 0;
    ::WriteFile(file, &mark, sizeof mark, &written, nullptr);
    ::WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    return 0;
}
