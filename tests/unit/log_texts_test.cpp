// Value texts of the log header and where the log goes.
#include <gtest/gtest.h>

#include "fileio/log_locations.h"
#include "machine/system_measurements.h"
#include "engine/log_texts.h"

namespace {

using machine::SizeKind;
using machine::SizeText;

struct SizeCase {
    std::uint64_t bytes;
    SizeKind kind;
    const wchar_t* text;
};

TEST(LogSizeText, UnitsAndCutDecimals) {
    constexpr std::uint64_t K = 1024, M = K * K, G = M * K;
    const SizeCase cases[] = {
        {0, SizeKind::Disk, L"0B"},
        {1023, SizeKind::Disk, L"1023B"},
        {1024, SizeKind::Disk, L"1K"},
        {1536, SizeKind::Disk, L"1,5K"},
        {K * 1023 + 1023, SizeKind::Disk, L"1023,99K"},  // cut, never rounded up to 1024K
        {M, SizeKind::Disk, L"1M"},
        {G - 1, SizeKind::Disk, L"1023,99M"},
        {G, SizeKind::Disk, L"1G"},
        {12 * G + G * 345 / 1000, SizeKind::Disk, L"12,34G"},
        {G + 60 * M, SizeKind::Disk, L"1,05G"},  // a leading zero in the hundredths stays
        {5000 * G, SizeKind::Disk, L"5000G"},      // no unit above G
        {std::uint64_t(-1), SizeKind::Disk, L"17179869183,99G"},
        // Memory below a gigabyte is a whole number.
        {510 * M + M / 2, SizeKind::Memory, L"510M"},
        {1536, SizeKind::Memory, L"1K"},
        {2 * G + G / 2, SizeKind::Memory, L"2,5G"},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(SizeText(c.bytes, c.kind, L","), c.text) << c.bytes;
    }
    EXPECT_EQ(SizeText(1536, SizeKind::Disk, L"."), L"1.5K");
}

TEST(LogValueTexts, DepPolicyAndInstallMode) {
    EXPECT_EQ(engine::DepPolicyText(0), L"Always Off");
    EXPECT_EQ(engine::DepPolicyText(1), L"Always On");
    EXPECT_EQ(engine::DepPolicyText(2), L"OS Components Only (opt-in)");
    EXPECT_EQ(engine::DepPolicyText(3), L"On (opt-out)");
    EXPECT_EQ(engine::DepPolicyText(-1), L"Unknown");
    EXPECT_EQ(engine::DepPolicyText(4), L"Unknown");

    EXPECT_EQ(engine::InstallModeText(0), L"Install not allowed (if you see this, there's a bug!)");
    EXPECT_EQ(engine::InstallModeText(3), L"Admin install by non-admin; shortcuts for all users");
    EXPECT_EQ(engine::InstallModeText(100), L"Admin/Normal install");
    EXPECT_EQ(engine::InstallModeText(102), L"NON-ADMIN INSTALL (admin treated as non-admin)");
    EXPECT_EQ(engine::InstallModeText(4), L"");
}

TEST(LogValueTexts, OsVersionLineWithAndWithoutNameAndServicePack) {
    prerequisites::OsInfo os;
    os.OsMajor = 5;
    os.OsMinor = 1;
    os.OsBuild = 2600;
    os.ServicePackText = L"Service Pack 3 ";
    EXPECT_EQ(engine::OsVersionLine(os), L"OS Version: 5.1.2600 Service Pack 3");
    os.ServicePackText = L"";
    EXPECT_EQ(engine::OsVersionLine(os), L"OS Version: 5.1.2600");
    os.OsName = L"Windows XP";
    EXPECT_EQ(engine::OsVersionLine(os), L"OS Version: Windows XP (5.1.2600)");
    os.ServicePackText = L"Service Pack 3";
    EXPECT_EQ(engine::OsVersionLine(os), L"OS Version: Windows XP (5.1.2600 Service Pack 3)");
    os.ServicePackText = L"  ";
    EXPECT_EQ(engine::OsVersionLine(os), L"OS Version: Windows XP (5.1.2600)");
}

struct LocationCase {
    const wchar_t* setup;
    const wchar_t* temp;
    const wchar_t* local;
    std::vector<std::wstring> folders;
};

TEST(LogLocations, SetupFolderFirstUnlessInsideTemp) {
    const LocationCase cases[] = {
        {L"D:\\Pkg", L"C:\\Temp", L"C:\\Local", {L"D:\\Pkg", L"C:\\Temp", L"C:\\Local"}},
        // Unpacked into the temporary folder: never beside the unpacked files.
        {L"C:\\Temp\\Pkg", L"C:\\Temp", L"C:\\Local", {L"C:\\Temp", L"C:\\Local"}},
        {L"C:\\Temp", L"C:\\Temp", L"C:\\Local", {L"C:\\Temp", L"C:\\Local"}},
        // The containment test is a plain substring test.
        {L"C:\\TEMP\\Pkg", L"C:\\Temp", L"C:\\Local", {L"C:\\TEMP\\Pkg", L"C:\\Temp", L"C:\\Local"}},
        // A folder that is not known is not tried, and an unknown temporary
        // folder does not hide the setup folder.
        {L"D:\\Pkg", L"", L"C:\\Local", {L"D:\\Pkg", L"C:\\Local"}},
        {L"", L"C:\\Temp", L"", {L"C:\\Temp"}},
        {L"", L"", L"", {}},
    };
    for (const LocationCase& c : cases) {
        EXPECT_EQ(fileio::LogLocations(c.setup, c.temp, c.local), c.folders) << c.setup << L" / " << c.temp;
    }
}

TEST(LogLocations, FileNamesOfTheLogAndItsKeptCopy) {
    EXPECT_EQ(fileio::LogFileNameFor(L"HelloSample"), L"Install Log-HelloSample.txt");
    EXPECT_EQ(fileio::KeptLogName(true), L"KVXLastInstallLog-Patch.txt");
    // An upgrade, too, keeps the installation's name (FinishLogKeepsACopyInTheInstallFolder).
    EXPECT_EQ(fileio::KeptLogName(false), L"KVXLastInstallLog.txt");
}

}  // namespace
