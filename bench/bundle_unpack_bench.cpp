// Unpacking benchmark of the one-file bootstrapper: bundles of 2,000, 8,000
// and 40,000 empty files are made directly in the archive format, with this
// program as their Setup.exe (started with "/BS" it ends at once), and each
// is run silently from start to exit: check, unpack, Setup.exe, removal of
// the folder.  The run of a bundle with Setup.exe alone is taken off, and
// what is left is set against the 2,000-file figure: 4 and 20 are linear.
//
// The files lie in folders of 100 unless "--flat" is given; then all of
// them lie in one folder, and the same number of empty files is also
// created and deleted in one folder by this program itself.  Under Wine
// each new file costs time in step with the files already in its folder
// (a plain program filling one folder shows the same; Linux itself does
// not), so filling one folder grows with the square of its size, whoever
// fills it; the folders of 100 show the bootstrapper's own share.
// Prints figures; it never passes or fails on time.
//
//   bundle_unpack_bench.exe <folder of KVXBootstrap.exe> [work folder] [runs, 1 unless given] [--flat]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "bundle_format.h"

#include "timed_run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    LARGE_INTEGER size{};
    ::GetFileSizeEx(h, &size);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

void PutEntry(std::string& index, const std::wstring& path, const std::string& bytes) {
    bundle::PutU16(index, static_cast<std::uint16_t>(path.size()));
    for (wchar_t c : path) bundle::PutU16(index, static_cast<std::uint16_t>(c));
    index.push_back(static_cast<char>(bundle::kStored));
    bundle::PutU64(index, bytes.size());
    bundle::PutU64(index, bytes.size());
    base::Sha256 digest;
    digest.Add(bytes.data(), bytes.size());
    const auto value = digest.Finish();
    index.append(reinterpret_cast<const char*>(value.data()), value.size());
}

// The bootstrapper with an archive of Setup.exe and files empty files
// appended; perFolder 0 puts them all beside Setup.exe.
std::string MakeBundle(const std::string& stub, const std::string& setup, int files, int perFolder) {
    std::string index;
    PutEntry(index, bundle::kSetupProgram, setup);
    for (int i = 0; i < files; ++i) {
        wchar_t name[48];
        if (perFolder > 0) wsprintfW(name, L"d%05d\\f%06d.dat", i / perFolder, i);
        else wsprintfW(name, L"f%06d.dat", i);
        PutEntry(index, name, "");
    }
    std::string header(bundle::kMagic, sizeof bundle::kMagic);
    bundle::PutU64(header, index.size());
    bundle::PutU64(header, setup.size());
    bundle::PutU64(header, setup.size());
    base::Sha256 whole;
    whole.Add(header.data(), header.size());
    whole.Add(index.data(), index.size());
    whole.Add(setup.data(), setup.size());
    const auto digest = whole.Finish();
    header.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    return stub + header + index + setup;
}

double BundleSeconds(const std::wstring& work, const std::string& bytes, int runs) {
    const std::wstring path = work + L"\\UnpackBench-Setup.exe";
    WriteAll(path, bytes);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        DWORD code = 0;
        times.push_back(bench::Timed(L"\"" + path + L"\" /SILENT", work, code));
        if (code != 0) std::printf("    (the bundle ended with exit code %lu)\n", static_cast<unsigned long>(code));
    }
    ::DeleteFileW(path.c_str());
    return bench::Median(times);
}

// Creating and deleting that many empty files in one new folder, from here.
double PlatformSeconds(const std::wstring& work, int files) {
    const std::wstring folder = work + L"\\plain";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < files; ++i) {
        wchar_t name[32];
        wsprintfW(name, L"\\f%06d.dat", i);
        HANDLE h = ::CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    for (int i = 0; i < files; ++i) {
        wchar_t name[32];
        wsprintfW(name, L"\\f%06d.dat", i);
        ::DeleteFileW((folder + name).c_str());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::RemoveDirectoryW(folder.c_str());
    return seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Started by the bootstrapper as the bundle's Setup.exe.
    if (argc > 1 && lstrcmpiW(argv[1], L"/BS") == 0) return 0;
    if (argc < 2) {
        std::printf("usage: bundle_unpack_bench <folder of KVXBootstrap.exe> [work folder] [runs] [--flat]\n");
        return 1;
    }
    // Each figure as soon as it is measured: the larger runs take a while.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::wstring work = argc > 2 ? argv[2] : L"C:\\kvxunpackbench";
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 1;
    const std::string stub = ReadAll(std::wstring(argv[1]) + L"\\KVXBootstrap.exe");
    wchar_t self[MAX_PATH];
    const std::string setup = ReadAll(std::wstring(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH)));
    if (stub.empty() || setup.empty()) {
        std::printf("cannot read the bootstrapper or this program\n");
        return 1;
    }
    ::CreateDirectoryW(work.c_str(), nullptr);

    const bool flat = argc > 4 && lstrcmpiW(argv[4], L"--flat") == 0;
    const int perFolder = flat ? 0 : 100;
    const int counts[] = {2000, 8000, 40000};

    const double base = BundleSeconds(work, MakeBundle(stub, setup, 0, 0), runs);
    std::printf("Setup.exe alone: %.2f s (taken off the figures below)\n", base);
    if (flat) std::printf("empty files all in one folder\n");
    else std::printf("empty files in folders of %d\n", perFolder);
    double first = 0;
    for (const int files : counts) {
        const double net = BundleSeconds(work, MakeBundle(stub, setup, files, perFolder), runs) - base;
        if (first == 0) first = net;
        std::printf("  %6d files: %7.2f s, %6.1f us a file, %5.1f times the 2,000-file figure (linear: %.0f)\n", files,
                    net, net * 1e6 / files, net / first, files / 2000.0);
    }
    if (flat) {
        std::printf("\nthe platform itself: creating and deleting empty files in one folder from this program\n");
        first = 0;
        for (const int files : counts) {
            const double seconds = PlatformSeconds(work, files);
            if (first == 0) first = seconds;
            std::printf("  %6d files: %7.2f s, %6.1f us a file, %5.1f times the 2,000-file figure\n", files, seconds,
                        seconds * 1e6 / files, seconds / first);
        }
    }
    ::RemoveDirectoryW(work.c_str());
    return 0;
}
