// An old version's uninstaller whose clean-up hangs: run as the uninstaller
// ("<record>" /AUTO /NS ...), it keeps a copy of the record it was handed as
// itself + ".record", starts a copy of itself that holds the uninstaller's
// mutex "KVXUNINSTALL", and ends at once with 0, having removed nothing.
// The copy writes itself + ".started" once it holds the mutex and lets go
// of it when a file named as itself + ".release" appears (or after five
// minutes), removing the ".started" file as it ends.
#include <windows.h>

#include <string>

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int Hold(const std::wstring& own) {
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"KVXUNINSTALL");
    if (mutex == nullptr) return 3;
    HANDLE started = ::CreateFileW((own + L".started").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (started != INVALID_HANDLE_VALUE) ::CloseHandle(started);
    for (int i = 0; i < 3000 && !Exists(own + L".release"); ++i) ::Sleep(100);
    ::DeleteFileW((own + L".started").c_str());
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t path[MAX_PATH];
    const std::wstring own(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH));
    if (argc >= 2 && std::wstring(argv[1]) == L"/hold") return Hold(own);
    if (argc >= 2) ::CopyFileW(argv[1], (own + L".record").c_str(), FALSE);
    std::wstring command = L"\"" + own + L"\" /hold";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 2;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    for (int i = 0; i < 100 && !Exists(own + L".started"); ++i) ::Sleep(100);
    return 0;
}
