// File installation benchmark: a silent Setup.exe run installing generated
// payloads, against a plain CopyFileW copy of the same tree by a small
// program in the same prefix (this one, started again with "--copy").  Both
// are timed as whole program runs, start to exit, so each pays for starting
// a process.  Prints files per second, MB per second, the setup's peak
// memory and the ratio of the two times; it never passes or fails on time.
//
//   install_bench.exe <path of Setup.exe> [work folder] [runs, 3 unless given]
//   install_bench.exe --copy <from> <to>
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

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = folder + L"\\" + name;
            ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
            else ::DeleteFileW(full.c_str());
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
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

struct Payload {
    const char* title;
    int smallFiles;
    std::size_t smallSize;
    int largeFiles;
    std::size_t largeSize;
};

void Generate(const std::wstring& root, const Payload& p) {
    for (int i = 0; i < p.smallFiles; ++i) {
        // 20 files per folder, folders nested two deep.
        const std::wstring folder = root + L"\\d" + std::to_wstring(i / 400) + L"\\e" + std::to_wstring(i / 20);
        if (i % 20 == 0) MakeFolders(folder);
        WriteFileOfSize(folder + L"\\f" + std::to_wstring(i) + L".dat", p.smallSize, 'a' + i % 26);
    }
    if (p.largeFiles > 0) MakeFolders(root + L"\\large");
    for (int i = 0; i < p.largeFiles; ++i)
        WriteFileOfSize(root + L"\\large\\big" + std::to_wstring(i) + L".bin", p.largeSize, 'A' + i);
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs this program again as the plain copier and returns its time.
double TimedPlainCopy(const std::wstring& from, const std::wstring& to) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --copy \"" + from + L"\" \"" + to + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const auto start = Clock::now();
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    const double seconds = Seconds(start);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return seconds;
}

struct SetupRun {
    double seconds = 0;
    DWORD exitCode = 0;
    std::size_t peakBytes = 0;
};

// Runs Setup.exe silently into `target`; its memory is sampled while it
// runs, since an ended process's counters cannot be read under Wine.
SetupRun RunSetup(const std::wstring& pkg, const std::wstring& target) {
    SetupRun run;
    std::wstring command = L"\"" + pkg + L"\\Setup.exe\" /SILENT /D=\"" + target + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const auto start = Clock::now();
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, pkg.c_str(), &si, &pi)) {
        run.exitCode = ~0u;
        return run;
    }
    do {
        PROCESS_MEMORY_COUNTERS memory{};
        if (::GetProcessMemoryInfo(pi.hProcess, &memory, sizeof memory))
            run.peakBytes = std::max<std::size_t>({run.peakBytes, memory.PeakWorkingSetSize, memory.WorkingSetSize});
    } while (::WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT);
    run.seconds = Seconds(start);
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The payload is installed `runs` times and copied as many times; the two
// take turns and swap who goes first, so neither always meets the cache the
// other left.
void Run(const std::wstring& setup, const std::wstring& work, const Payload& p, int runs) {
    const std::wstring pkg = work + L"\\pkg";
    RemoveTree(work);
    MakeFolders(pkg);
    Generate(pkg + L"\\payload", p);
    ::CopyFileW(setup.c_str(), (pkg + L"\\Setup.exe").c_str(), FALSE);
    WriteFileOfSize(pkg + L"\\bp-kvxsetflag.dat", 0, 0);
    WriteFileOfSize(pkg + L"\\KVXUninstaller.exe", 64, 'M');
    const std::string definition =
        "<PROGRAMINFO>\r\nNAME:Bench Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
        "\\payload\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\payload\r\n</INSTALL>\r\n";
    HANDLE h = ::CreateFileW((pkg + L"\\KVXset.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, definition.data(), static_cast<DWORD>(definition.size()), &written, nullptr);
    ::CloseHandle(h);

    const int files = p.smallFiles + p.largeFiles;
    const double megabytes =
        (static_cast<double>(p.smallFiles) * p.smallSize + static_cast<double>(p.largeFiles) * p.largeSize) / 1048576.0;
    std::printf("%s\n", p.title);
    std::vector<double> setupTimes, copyTimes, ratios;
    std::size_t peak = 0;
    for (int i = 0; i < runs; ++i) {
        const std::wstring target = work + L"\\Bench Probe", plain = work + L"\\plain";
        auto plainCopy = [&] { copyTimes.push_back(TimedPlainCopy(pkg + L"\\payload", plain)); };
        if (i % 2 == 1) plainCopy();
        const SetupRun run = RunSetup(pkg, target);
        setupTimes.push_back(run.seconds);
        peak = std::max(peak, run.peakBytes);
        if (i % 2 == 0) plainCopy();
        ratios.push_back(run.seconds / copyTimes.back());
        std::printf("  run %d: setup %.2f s (exit code %lu), CopyFileW %.2f s, ratio %.2f\n", i + 1, run.seconds,
                    static_cast<unsigned long>(run.exitCode), copyTimes.back(), ratios.back());
        RemoveTree(target);
        RemoveTree(plain);
    }
    const double setupSeconds = Median(setupTimes), copySeconds = Median(copyTimes);
    std::printf("  setup:      %8.2f s  %9.0f files/s  %8.1f MB/s  peak memory %.1f MB\n", setupSeconds,
                files / setupSeconds, megabytes / setupSeconds, peak / 1048576.0);
    std::printf("  CopyFileW:  %8.2f s  %9.0f files/s  %8.1f MB/s\n", copySeconds, files / copySeconds,
                megabytes / copySeconds);
    // A run and the copy next to it met the same load on the machine, so
    // the median of their ratios is the steadier figure.
    std::printf("  ratio setup / plain copy: %.2f (median of %d paired runs; ratio of the medians %.2f)\n",
                Median(ratios), runs, setupSeconds / copySeconds);
    RemoveTree(work);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--copy") {
        PlainCopy(argv[2], argv[3]);
        return 0;
    }
    if (argc < 2) {
        std::printf("usage: install_bench <Setup.exe> [work folder] [runs]\n");
        return 1;
    }
    const std::wstring work = argc > 2 ? argv[2] : L"C:\\kvxbench";
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 3;
    Run(argv[1], work, {"2,000 files of 4 KB in nested folders + 10 files of 20 MB", 2000, 4096, 10, 20u << 20}, runs);
    Run(argv[1], work, {"20,000 files of 1 KB", 20000, 1024, 0, 0}, runs);
    return 0;
}
