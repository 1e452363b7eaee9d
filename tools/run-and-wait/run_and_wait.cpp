// run-and-wait: starts a program inside Wine, waits for it and prints its
// whole 32-bit exit code (the wine command itself passes on only the low
// eight bits).  Usage: run-and-wait <program> [arguments...]
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: run-and-wait <program> [arguments...]\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) {
        std::wstring arg = argv[i];
        commandLine += arg.find(L' ') != std::wstring::npos && arg.front() != L'"'
                           ? L" \"" + arg + L"\""
                           : L" " + arg;
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &si, &pi)) {
        std::fwprintf(stderr, L"cannot start %ls (system error %lu)\n", argv[1], ::GetLastError());
        return 2;
    }
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::wprintf(L"exit code %lu\n", code);
    return 0;
}
