// The identification as it runs on the Windows versions Wine can claim.  Wine
// takes a per-program version from HKCU\Software\Wine\AppDefaults\<exe
// name>\Version, so each case copies the probe to a name of its own under the
// prefix's C: drive, gives that name a version, runs it and reads its report.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <ostream>
#include <string>

#include "base/handles.h"
#include "fixture/package.h"

namespace {

// The first three characters of the Windows directory are its drive root, so "C:\windows" gives
// "C:\"; the probe copy and its report are placed there.
std::wstring SystemDriveRoot() {
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows, 3);  // "C:\"
}

// Sizes the buffer from GetFileSize, then trims it to the bytes ReadFile actually delivered. A
// file that cannot be opened gives an empty string, which ParseReport turns into an empty map.
std::string ReadWholeFile(const std::wstring& path) {
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    std::string text(::GetFileSize(file.get(), nullptr), '\0');
    DWORD read = 0;
    ::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    text.resize(read);
    return text;
}

// Splits the text on '\n' and stores the text before the first '=' as the key and the rest as the
// value. Lines without '=' are skipped, and a repeated key keeps its last value. For example,
// "major=6\nminor=1" gives {major: "6", minor: "1"}.
std::map<std::string, std::string> ParseReport(const std::string& text) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

// Runs the probe under the given Wine version name and returns its report.
std::map<std::string, std::string> RunProbeAs(const std::wstring& wineVersion) {
    // Wine looks the version up by executable name, so each case needs a name of its own. The
    // process id keeps concurrent runs apart, for example "kvx-osprobe-1234-win7.exe".
    const std::wstring stem =
        L"kvx-osprobe-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + wineVersion;
    const std::wstring exeName = stem + L".exe";
    const std::wstring exe = SystemDriveRoot() + exeName;
    const std::wstring report = SystemDriveRoot() + stem + L".txt";
    const std::wstring appKey = L"Software\\Wine\\AppDefaults\\" + exeName;

    // Runs on every return, including the early failures below, so no key, copy or report outlives
    // the case.
    base::ScopeGuard cleanup([&] {
        ::RegDeleteKeyW(HKEY_CURRENT_USER, appKey.c_str());
        ::DeleteFileW(exe.c_str());
        ::DeleteFileW(report.c_str());
    });
    if (!::CopyFileW((e2e::TestProgramFolder() + L"\\os_probe.exe").c_str(), exe.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy the probe, error " << ::GetLastError();
        return {};
    }
    base::RegKey key;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot create the AppDefaults key";
        return {};
    }
    // REG_SZ sizes count the terminating null and are in bytes: "win7" gives (4 + 1) * 2 = 10.
    const auto bytes = static_cast<DWORD>((wineVersion.size() + 1) * sizeof(wchar_t));
    ::RegSetValueExW(key.get(), L"Version", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(wineVersion.c_str()), bytes);
    // Releases the key before the probe starts, so the test holds no handle to it while the probe
    // runs.
    key.reset();

    std::wstring commandLine = L"\"" + exe + L"\" \"" + report + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start the probe, error " << ::GetLastError();
        return {};
    }
    base::KernelHandle process(info.hProcess);
    base::KernelHandle thread(info.hThread);
    EXPECT_EQ(::WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed GetExitCodeProcess also fails the zero check.
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    // The report is read even after a failed wait or exit code, so the missing fields also show up
    // as mismatches.
    return ParseReport(ReadWholeFile(report));
}

// The Wine version name and the values the probe is expected to report, kept as text because the
// report's values are strings.
struct ClaimedVersion {
    const wchar_t* wineVersion;
    const char* major;
    const char* minor;
    const char* build;
    const char* spMajor;
    const char* productType;
    const char* name;
};

// Found by gtest through argument-dependent lookup; a failing case is printed by its Wine version
// name alone.
void PrintTo(const ClaimedVersion& v, std::ostream* out) {
    *out << testing::PrintToString(std::wstring(v.wineVersion));
}

class OsIdentifyUnderWine : public testing::TestWithParam<ClaimedVersion> {};

TEST_P(OsIdentifyUnderWine, ReportsTheClaimedWindows) {
    const ClaimedVersion& v = GetParam();
    auto report = RunProbeAs(v.wineVersion);
    // Map operator[] inserts an empty string for an absent key, so a missing field fails the
    // comparison instead of throwing.
    EXPECT_EQ(report["major"], v.major);
    EXPECT_EQ(report["minor"], v.minor);
    EXPECT_EQ(report["build"], v.build);
    EXPECT_EQ(report["spmajor"], v.spMajor);
    EXPECT_EQ(report["producttype"], v.productType);
    EXPECT_EQ(report["platform"], "2");
    EXPECT_EQ(report["name"], v.name);
    // The suite's prefix is 64-bit: the 32-bit probe runs under WOW64.
    EXPECT_EQ(report["is64"], "1");
}

// Wine 8.0 swaps the product types of the per-program names "win7" and
// "win2008r2" (the prefix-wide setting gets them right), so "win7" here is
// the server and "win2008r2" the workstation.
INSTANTIATE_TEST_SUITE_P(
    PerProgramVersion, OsIdentifyUnderWine,
    testing::Values(
        ClaimedVersion{L"winxp", "5", "1", "2600", "3", "1", "Windows XP SP3"},
        ClaimedVersion{L"win7", "6", "1", "7601", "1", "3", "Windows Server 2008 R2 SP1"},
        ClaimedVersion{L"win2008r2", "6", "1", "7601", "1", "1", "Windows 7 SP1"},
        ClaimedVersion{L"win2008", "6", "0", "6002", "2", "3", "Windows Server 2008 SP2"},
        ClaimedVersion{L"win81", "6", "3", "9600", "0", "1", "Windows 8.1"},
        ClaimedVersion{L"win10", "10", "0", "18362", "0", "1", "Windows 10 Version 1903"}),
    [](const testing::TestParamInfo<ClaimedVersion>& param) {
        // Narrows each wide character by a plain cast, which keeps ASCII version names as they
        // are, so "win2008r2" becomes the case's name.
        std::string name;
        for (const wchar_t* c = param.param.wineVersion; *c; ++c) name += static_cast<char>(*c);
        return name;
    });

}  // namespace
