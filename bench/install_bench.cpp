// The Windows half of the installation benchmark (bench/install_bench.sh
// drives it, one fresh prefix per contender and round).  It makes payloads,
// copies them the plain way, and times one program run, start to exit,
// with the run's peak memory; it never passes or fails on time.
//
//   install_bench.exe --generate <folder> <small files> <small size> <large files> <large size>
//   install_bench.exe --copy <from> <to>
//   install_bench.exe --time <command line>
//   install_bench.exe --uninstall <Add/Remove Programs key> <switches>
//   install_bench.exe --warm
//
// --time and --uninstall print "seconds peak-bytes exit-code".  --uninstall
// runs the entry's "UninstallString" with the switches and also waits for
// the uninstaller's clean-up to let go of its mutex (KVXUNINSTALL), so the
// figure holds all the work the uninstallation does.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void MakeFolders(const std::wstring& folder) {
    for (std::size_t pos = 3; pos != std::wstring::npos;) {
        pos = folder.find(L'\\', pos + 1);
        ::CreateDirectoryW(folder.substr(0, pos).c_str(), nullptr);
    }
}

void WriteFileOfSize(const std::wstring& path, std::size_t size, char fill) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<char> block(std::min<std::size_t>(size, 1 << 20), fill);
    for (std::size_t left = size; left > 0;) {
        const DWORD n = static_cast<DWORD>(std::min(left, block.size()));
        DWORD written = 0;
        ::WriteFile(h, block.data(), n, &written, nullptr);
        left -= n;
    }
    ::CloseHandle(h);
}

// Small files 20 to a folder, folders nested two deep; large ones in a
// folder of their own.
void Generate(const std::wstring& root, int smallFiles, std::size_t smallSize, int largeFiles, std::size_t largeSize) {
    for (int i = 0; i < smallFiles; ++i) {
        const std::wstring folder = root + L"\\d" + std::to_wstring(i / 400) + L"\\e" + std::to_wstring(i / 20);
        if (i % 20 == 0) MakeFolders(folder);
        WriteFileOfSize(folder + L"\\f" + std::to_wstring(i) + L".dat", smallSize, static_cast<char>('a' + i % 26));
    }
    if (largeFiles > 0) MakeFolders(root + L"\\large");
    for (int i = 0; i < largeFiles; ++i)
        WriteFileOfSize(root + L"\\large\\big" + std::to_wstring(i) + L".bin", largeSize, static_cast<char>('A' + i));
}

// Copies a tree with CopyFileW, making folders as it goes.
void PlainCopy(const std::wstring& from, const std::wstring& to) {
    ::CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((from + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) PlainCopy(from + L"\\" + name, to + L"\\" + name);
        else ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

bool MutexHeld(const wchar_t* name) {
    HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (mutex == nullptr) return false;
    ::CloseHandle(mutex);
    return true;
}

// Runs a command and waits for it (and, when named, for a mutex it leaves
// to a clean-up process); its memory is sampled while it runs, since an
// ended process's counters cannot be read under Wine.
int TimedRun(std::wstring command, const wchar_t* cleanupMutex) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const auto start = Clock::now();
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("0 0 %lu\n", static_cast<unsigned long>(::GetLastError()));
        return 1;
    }
    std::size_t peak = 0;
    do {
        PROCESS_MEMORY_COUNTERS memory{};
        if (::GetProcessMemoryInfo(pi.hProcess, &memory, sizeof memory))
            peak = std::max<std::size_t>({peak, memory.PeakWorkingSetSize, memory.WorkingSetSize});
    } while (::WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT);
    if (cleanupMutex != nullptr) {
        for (int i = 0; i < 6000 && MutexHeld(cleanupMutex); ++i) ::Sleep(5);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    DWORD exitCode = 0;
    ::GetExitCodeProcess(pi.hProcess, &exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::printf("%.3f %zu %lu\n", seconds, peak, static_cast<unsigned long>(exitCode));
    return 0;
}

std::wstring UninstallString(const std::wstring& key) {
    const std::wstring path = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key;
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY h = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) continue;
        wchar_t value[2048] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        const LONG result = ::RegQueryValueExW(h, L"UninstallString", nullptr, nullptr,
                                               reinterpret_cast<BYTE*>(value), &size);
        ::RegCloseKey(h);
        if (result == ERROR_SUCCESS) return value;
    }
    return {};
}

// What Wine does once per prefix or per wineserver and Windows has already
// done: the font cache, built in a prefix the first time a program asks for
// a font, and the desktop process, started with the first window.  Each
// contender's prefix has them before anything is timed, so that none pays
// seconds for them.
void WarmUp() {
    HDC dc = ::GetDC(nullptr);
    HFONT font = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics;
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (window != nullptr) ::DestroyWindow(window);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"--generate" && argc == 7) {
        Generate(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), _wtoi(argv[6]));
        return 0;
    }
    if (mode == L"--copy" && argc == 4) {
        PlainCopy(argv[2], argv[3]);
        return 0;
    }
    if (mode == L"--warm") {
        WarmUp();
        return 0;
    }
    if (mode == L"--time" && argc == 3) return TimedRun(argv[2], nullptr);
    if (mode == L"--uninstall" && argc == 4) {
        const std::wstring command = UninstallString(argv[2]);
        if (command.empty()) {
            std::printf("0 0 %d\n", -1);
            return 1;
        }
        return TimedRun(command + L" " + argv[3], L"KVXUNINSTALL");
    }
    std::printf("usage: see the head of bench/install_bench.cpp\n");
    return 1;
}
