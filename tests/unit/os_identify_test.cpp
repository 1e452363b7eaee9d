/*
 * Checks that the version record read from the running Windows and the OsInfo built from it agree
 * field by field. A second test shows that an OsDiag string replaces the identified version while
 * IsRunningUnderWow64 still answers from the live process. Bitness is checked against the
 * existence of the WOW64 system folder.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "prerequisites/os_identify.h"

namespace {

// Independent of IsWow64Process: only 64-bit Windows has a WOW64 system folder.
bool HasWow64SystemFolder() {
    wchar_t folder[MAX_PATH];
    // GetSystemWow64DirectoryW returns 0 on 32-bit Windows, which has no such folder.
    return ::GetSystemWow64DirectoryW(folder, MAX_PATH) != 0;
}

TEST(OsIdentify, RecordsTheRunningWindows) {
    const prerequisites::VersionRecord record = prerequisites::ReadVersionRecord();
    EXPECT_TRUE(record.HasExtended);
    EXPECT_GE(record.MajorVersion, 5u);

    const prerequisites::OsInfo os = prerequisites::IdentifyOperatingSystem();
    EXPECT_EQ(os.OsMajor, static_cast<std::int32_t>(record.MajorVersion));
    EXPECT_EQ(os.OsBuild, static_cast<std::int32_t>(record.BuildNumber));
    // 2 is the NT platform id.
    EXPECT_EQ(os.OsPlatform, 2);
    EXPECT_TRUE(os.OsIsNt);
    EXPECT_EQ(os.OsProductType, record.ProductType);
    EXPECT_FALSE(os.OsName.empty());
    EXPECT_EQ(os.OsIs64Bit, HasWow64SystemFolder());
    EXPECT_EQ(prerequisites::IsRunningUnderWow64(), HasWow64SystemFolder());
}

TEST(OsIdentify, OsDiagOverridesTheRecordButNotTheLiveWow64Answer) {
    const bool wow64 = prerequisites::IsRunningUnderWow64();
    // The last dotted part sets the 64-bit flag, 0 for false and 1 for true. Passing the opposite
    // of the live answer proves OsIs64Bit comes from the string.
    const prerequisites::OsInfo os =
        prerequisites::IdentifyOperatingSystem(wow64 ? L"10.0.22621.0.1.0" : L"10.0.22621.0.1.1");
    EXPECT_EQ(os.OsName, L"Windows 11 22H2");
    EXPECT_EQ(os.OsIs64Bit, !wow64);
    // An applied override leaves no service-pack text.
    EXPECT_EQ(os.ServicePackText, L"");
    EXPECT_EQ(prerequisites::IsRunningUnderWow64(), wow64);
}

}  // namespace
