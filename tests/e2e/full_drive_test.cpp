// A drive that fills up during the installation: the user's own files stay
// as they were, nothing half installed is left, and the run ends with the
// disk-space exit code instead of calling itself installed.  Needs the small
// drive that the test environment mounts (KVX_SMALL_DRIVE); skipped without.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture/package.h"
#include "fixture/snapshot.h"

namespace {

using e2e::Package;

std::wstring SmallDrive() {
    const std::wstring drive = e2e::EnvironmentValue(L"KVX_SMALL_DRIVE");
    if (drive.empty()) return {};
    ULARGE_INTEGER total{};
    if (!::GetDiskFreeSpaceExW((drive + L"\\").c_str(), nullptr, &total, nullptr)) return {};
    return total.QuadPart <= 64ull << 20 ? drive : std::wstring();
}

std::string Bytes(std::size_t size, char fill) { return std::string(size, fill); }

std::wstring UninstallKey(const std::wstring& entry) {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry;
}

struct Case {
    const wchar_t* name;
    // The package's files (name, size) and the size of the user's own file
    // that the first of them replaces (beside the program folder), if any.
    std::vector<std::pair<std::wstring, std::size_t>> payload;
    std::size_t usersFileSize;
};

TEST(FullDrive, NothingIsLostAndAFullDriveIsNeverReportedAsInstalled) {
    const std::wstring drive = SmallDrive();
    if (drive.empty()) GTEST_SKIP() << "no small drive in this test environment";

    std::vector<std::pair<std::wstring, std::size_t>> many;
    for (int i = 0; i < 400; ++i) many.push_back({L"f" + std::to_wstring(i) + L".dat", 64 << 10});
    const Case cases[] = {
        // The user's 12 MB file cannot be backed up into the 8 MB left: it
        // must not be replaced.
        {L"backup", {{L"data.bin", 1000}}, 12u << 20},
        // One file larger than the drive.
        {L"large", {{L"large.bin", 30u << 20}}, 0},
        // Many files: the drive fills part of the way through.
        {L"many", many, 0},
    };
    for (const Case& c : cases) {
        Package pkg(std::wstring(L"fulldrive-") + c.name);
        const std::wstring program = std::wstring(L"Full Drive ") + c.name;
        const std::wstring folder = drive + L"\\" + c.name;
        std::wstring items = L"OVERWRITE:1\r\n";
        for (const auto& [name, size] : c.payload) {
            pkg.writeFile(L"payload\\" + name, Bytes(size, 'p'));
            items += L"\\payload\\" + name + L"<TO>" +
                     (c.usersFileSize > 0 ? folder + L"\\" : std::wstring(L"<PROGRAMFOLDER>\\")) + name + L"\r\n";
        }
        if (c.usersFileSize > 0) {
            ::CreateDirectoryW(folder.c_str(), nullptr);
            HANDLE h = ::CreateFileW((folder + L"\\data.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                     nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name;
            const std::string users = Bytes(c.usersFileSize, 'u');
            DWORD written = 0;
            ::WriteFile(h, users.data(), static_cast<DWORD>(users.size()), &written, nullptr);
            ::CloseHandle(h);
            ASSERT_EQ(written, users.size()) << c.name;
        }
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n" +
                            items + L"</INSTALL>\r\n");
        const e2e::Snapshot before = e2e::TakeSnapshot(
            {drive + L"\\"}, {{HKEY_LOCAL_MACHINE, UninstallKey(program + L" 1.0"), false},
                              {HKEY_LOCAL_MACHINE, UninstallKey(program + L" 1.0"), true}});

        const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + folder + L"\\app\"", std::chrono::seconds(120));
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.exitCode, 14u) << c.name;
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value()) << c.name;
        EXPECT_NE(report->front().find(L"Not enough disk space to install."), std::wstring::npos)
            << c.name << ": " << testing::PrintToString(report->front());

        const e2e::Snapshot after = e2e::TakeSnapshot(
            {drive + L"\\"}, {{HKEY_LOCAL_MACHINE, UninstallKey(program + L" 1.0"), false},
                              {HKEY_LOCAL_MACHINE, UninstallKey(program + L" 1.0"), true}});
        const std::vector<std::wstring> changed = e2e::Differences(before, after);
        EXPECT_TRUE(changed.empty()) << c.name << ": " << testing::PrintToString(changed);
        if (c.usersFileSize > 0) {
            EXPECT_EQ(e2e::ReadFileBytes(folder + L"\\data.bin"), Bytes(c.usersFileSize, 'u')) << c.name;
            ::DeleteFileW((folder + L"\\data.bin").c_str());
            ::RemoveDirectoryW(folder.c_str());
        }
    }
}

}  // namespace
