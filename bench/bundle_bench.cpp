// One-file package benchmark: the same generated payloads installed by a
// silent Setup.exe from a package folder, and from the one-file package
// that "package-tool bundle" makes of that folder (check, unpack into the
// temporary folder, Setup.exe, clean-up).  Both are timed as whole program
// runs, start to exit.  Also prints the time to make the bundle and its size
// against the folder's.  The payload bytes are drawn from 16 values, so
// they compress about as well as program files do (roughly to half); it
// never passes or fails on time.
//
//   bundle_bench.exe <folder of Setup.exe, package-tool.exe, KVXBootstrap.exe> [work folder] [runs, 3 unless given]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "timed_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// Creates every folder along a path that begins with a drive root such as "C:\". The search for
// separators starts at index 4, so the root is never made. For "C:\w\pkg" it creates "C:\w". Then
// find returns npos, substr takes the whole string, and "C:\w\pkg" is created. Folders that
// already exist only make CreateDirectoryW fail, which is ignored.
void MakeFolders(const std::wstring& folder) {
    for (std::size_t pos = 3; pos != std::wstring::npos;) {
        pos = folder.find(L'\\', pos + 1);
        ::CreateDirectoryW(folder.substr(0, pos).c_str(), nullptr);
    }
}

// Replaces any existing file (CREATE_ALWAYS) with exactly these bytes; an empty string leaves an
// empty file.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

std::string Bytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    // Multiplying the seed and adding one makes seed 0 start from 1. The three xorshift steps
    // below never turn a nonzero state into zero.
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The low four bits pick one of the 16 letters 'A' to 'P', so each byte carries only four
        // bits of information.
        c = static_cast<char>('A' + (x & 15));
    }
    return bytes;
}

// Removes a tree depth first, the folder itself last. A missing folder only makes FindFirstFileW
// and RemoveDirectoryW fail quietly.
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

// Sums file sizes only, with the high and low 32-bit halves joined; folders add nothing of their
// own, and a missing folder gives 0.
std::uint64_t TreeSize(const std::wstring& folder) {
    std::uint64_t total = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) total += TreeSize(folder + L"\\" + name);
        else total += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return total;
}

// One payload shape: smallFiles files of smallSize bytes and largeFiles files of largeSize bytes;
// a count of 0 leaves that kind out.
struct Payload {
    const char* title;
    int smallFiles;
    std::size_t smallSize;
    int largeFiles;
    std::size_t largeSize;
};

// Small files go 20 to a folder e<n>, and 20 such folders sit in each d<n>: file 437 lands in
// d1\e21. All small files share one content (seed 1), while each large file gets its own seed, 100
// + i.
void Generate(const std::wstring& root, const Payload& p) {
    const std::string small = Bytes(p.smallSize, 1);
    for (int i = 0; i < p.smallFiles; ++i) {
        const std::wstring folder = root + L"\\d" + std::to_wstring(i / 400) + L"\\e" + std::to_wstring(i / 20);
        // Only the first file of each group of 20 makes its folders.
        if (i % 20 == 0) MakeFolders(folder);
        WriteBytes(folder + L"\\f" + std::to_wstring(i) + L".dat", small);
    }
    if (p.largeFiles > 0) MakeFolders(root + L"\\large");
    for (int i = 0; i < p.largeFiles; ++i)
        WriteBytes(root + L"\\large\\big" + std::to_wstring(i) + L".bin", Bytes(p.largeSize, 100 + i));
}

void Run(const std::wstring& ship, const std::wstring& work, const Payload& p, int runs) {
    const std::wstring pkg = work + L"\\pkg", bundle = work + L"\\BenchProbe-1.0-Setup.exe";
    // Clearing the work folder first keeps leftovers of an earlier payload out of the sizes and
    // out of the installs.
    RemoveTree(work);
    MakeFolders(pkg);
    Generate(pkg + L"\\payload", p);
    ::CopyFileW((ship + L"\\Setup.exe").c_str(), (pkg + L"\\Setup.exe").c_str(), FALSE);
    // The package folder holds Setup.exe, this empty bp-kvxsetflag.dat and a KVXset.dat definition
    // that installs the payload tree recursively under the program folder.
    WriteBytes(pkg + L"\\bp-kvxsetflag.dat", "");
    WriteBytes(pkg + L"\\KVXset.dat",
               "<PROGRAMINFO>\r\nNAME:Bench Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
               "\\payload\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\payload\r\n</INSTALL>\r\n");
    DWORD code = 0;
    // package-tool runs with the work folder as its current folder. If it cannot start, the time
    // is 0 and the code ~0.
    const double making = bench::Timed(L"\"" + ship + L"\\package-tool.exe\" bundle \"" + pkg + L"\" --out \"" + bundle + L"\"",
                                work, code);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    ::GetFileAttributesExW(bundle.c_str(), GetFileExInfoStandard, &info);
    // When no bundle was written, info stays zeroed and the size prints as 0.0 MB.
    const double bundleMb = ((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) / 1048576.0;
    std::printf("%s\n  package folder %.1f MB; bundle %.1f MB, made in %.2f s (exit code %lu)\n", p.title,
                TreeSize(pkg) / 1048576.0, bundleMb, making, static_cast<unsigned long>(code));

    std::vector<double> folderTimes, bundleTimes;
    for (int i = 0; i < runs; ++i) {
        // Both installs use the same target, and it is removed after each, so every install starts
        // from an absent folder.
        const std::wstring target = work + L"\\Bench Probe";
        DWORD folderCode = 0, bundleCode = 0;
        // Taking turns at going first, so neither always meets the other's cache.
        const auto fromFolder = [&] {
            folderTimes.push_back(bench::Timed(L"\"" + pkg + L"\\Setup.exe\" /SILENT /D=\"" + target + L"\"", pkg, folderCode));
            RemoveTree(target);
        };
        const auto fromBundle = [&] {
            bundleTimes.push_back(bench::Timed(L"\"" + bundle + L"\" /SILENT /D=\"" + target + L"\"", work, bundleCode));
            RemoveTree(target);
        };
        // Even runs (i = 0, 2, …) install from the folder first, odd runs from the bundle first.
        if (i % 2) fromBundle(), fromFolder();
        else fromFolder(), fromBundle();
        std::printf("  run %d: from the folder %.2f s (exit code %lu), from the bundle %.2f s (exit code %lu)\n", i + 1,
                    folderTimes.back(), static_cast<unsigned long>(folderCode), bundleTimes.back(),
                    static_cast<unsigned long>(bundleCode));
    }
    // A ratio above 1 means the bundle took longer. For an even number of runs each median is the
    // mean of the middle two times.
    std::printf("  median: from the folder %.2f s, from the bundle %.2f s, ratio %.2f\n", bench::Median(folderTimes),
                bench::Median(bundleTimes), bench::Median(bundleTimes) / bench::Median(folderTimes));
    RemoveTree(work);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: bundle_bench <folder of Setup.exe, package-tool.exe, KVXBootstrap.exe> [work folder] [runs]\n");
        return 1;
    }
    const std::wstring work = argc > 2 ? argv[2] : L"C:\\kvxbundlebench";
    // A missing count gives 3; a count that is not a number makes _wtoi return 0, and max raises
    // it to 1.
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 3;
    // 20u << 20 is 20,971,520 bytes. Both payloads share one work folder, which Run clears before
    // and after.
    Run(argv[1], work, {"2,000 files of 4 KB in nested folders + 10 files of 20 MB", 2000, 4096, 10, 20u << 20}, runs);
    Run(argv[1], work, {"20,000 files of 1 KB", 20000, 1024, 0, 0}, runs);
    return 0;
}
