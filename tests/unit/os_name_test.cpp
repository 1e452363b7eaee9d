/*
 * Tests how OsInfo gets its name and fields. BuildOsName turns version, platform, product type and
 * service-pack data into a display name. InterpretVersionRecord converts a raw VersionRecord,
 * correcting packed 9x build fields and copying extended fields only where they apply.
 * ApplyOsDiagOverride replaces the version from a six-part dotted string. IsOsNewerThanSupported
 * marks versions past 11.9. Nt and Win9x build named-version records, while Record and
 * WithExtended build raw records with or without the extended part.
 */
#include <gtest/gtest.h>

#include "prerequisites/os_name.h"

namespace {

using prerequisites::OsInfo;
using prerequisites::VersionRecord;

// NT record on platform 2 with optional SP numbers and text.
OsInfo Nt(std::int32_t major, std::int32_t minor, std::int32_t build, std::uint8_t productType,
          std::uint16_t spMajor = 0, std::uint16_t spMinor = 0, std::wstring spText = {}) {
    OsInfo os;
    os.OsMajor = major;
    os.OsMinor = minor;
    os.OsBuild = build;
    os.OsPlatform = 2;
    os.OsIsNt = true;
    os.OsProductType = productType;
    os.ServicePackMajor = spMajor;
    os.ServicePackMinor = spMinor;
    os.ServicePackText = std::move(spText);
    return os;
}

// 95/98/ME record: platform 1, major 4, no build; the release letter is passed as service-pack
// text.
OsInfo Win9x(std::int32_t minor, std::wstring spText) {
    OsInfo os;
    os.OsMajor = 4;
    os.OsMinor = minor;
    os.OsPlatform = 1;
    os.ServicePackText = std::move(spText);
    return os;
}

// Product types 1 workstation, 2 domain controller, 3 server; the domain controller gets the
// server names.
constexpr std::uint8_t kWs = 1, kServer = 3, kDomainController = 2;

struct NameCase {
    OsInfo os;
    const wchar_t* name;
};

TEST(OsName, EveryKnownVersionAndItsSuffix) {
    // For 95, the letter from the text is trimmed and upper-cased, and two letters give no name;
    // 98 with "A" is SE. NT 4.0 reads its level from the text: SP6a is kept, an unlisted level is
    // unknown, and no text is RTM. From 2000 to 7 the suffix is SPn, or SPn.m when the minor is
    // set, else RTM. Windows 8 and later have no suffix. On 10.0 a known build gets its label and
    // any other build gets "Build N". Unknown versions give an empty name.
    const NameCase cases[] = {
        // 95/98/ME: the release letter sits in the service-pack text.
        {Win9x(0, L""), L"Windows 95 A"},
        {Win9x(0, L" B"), L"Windows 95 B"},
        {Win9x(0, L" c"), L"Windows 95 C"},
        {Win9x(0, L" B C"), L""},
        {Win9x(10, L""), L"Windows 98"},
        {Win9x(10, L" A "), L"Windows 98 SE"},
        {Win9x(90, L""), L"Windows ME"},
        {Win9x(3, L""), L""},
        // NT 3.51 and 4.0: the level is read from the text.
        {Nt(3, 51, 1057, kWs), L"Windows NT 3.51"},
        {Nt(3, 50, 807, kWs), L""},
        {Nt(4, 0, 1381, kWs), L"Windows NT 4.0 RTM"},
        {Nt(4, 0, 1381, kServer, 0, 0, L"Service Pack 3"), L"Windows NT 4.0 SP3"},
        {Nt(4, 0, 1381, kWs, 0, 0, L"Service Pack 6"), L"Windows NT 4.0 SP6"},
        {Nt(4, 0, 1381, kWs, 0, 0, L"Service Pack 6a"), L"Windows NT 4.0 SP6a"},
        {Nt(4, 0, 1381, kWs, 0, 0, L"Service Pack 7"), L"Windows NT 4.0 Unknown SP Level"},
        // 2000 to 8.1: service-pack numbers, "RTM" only up to 7 / 2008 R2.
        {Nt(5, 0, 2195, kWs), L"Windows 2000 RTM"},
        {Nt(5, 0, 2195, kDomainController, 4), L"Windows 2000 SP4"},
        {Nt(5, 1, 2600, kWs, 3), L"Windows XP SP3"},
        {Nt(5, 1, 2600, kWs, 2, 1), L"Windows XP SP2.1"},
        {Nt(5, 2, 3790, kServer, 2), L"Windows Server 2003 SP2"},
        {Nt(5, 3, 1, kWs), L""},
        {Nt(6, 0, 6000, kWs), L"Windows Vista RTM"},
        {Nt(6, 0, 6002, kServer, 2), L"Windows Server 2008 SP2"},
        {Nt(6, 1, 7601, kWs, 1), L"Windows 7 SP1"},
        {Nt(6, 1, 7600, kDomainController), L"Windows Server 2008 R2 RTM"},
        {Nt(6, 2, 9200, kWs), L"Windows 8"},
        {Nt(6, 2, 9200, kServer), L"Windows Server 2012"},
        {Nt(6, 3, 9600, kWs), L"Windows 8.1"},
        {Nt(6, 3, 9600, kServer), L"Windows Server 2012 R2"},
        {Nt(6, 4, 9926, kWs), L"Windows 10"},
        {Nt(6, 4, 9926, kServer), L"Windows Server 2016"},
        {Nt(6, 5, 1, kWs), L""},
        // 10.0: the release and its label follow from the build.
        {Nt(10, 0, 10240, kWs), L"Windows 10 RTM"},
        {Nt(10, 0, 14393, kWs), L"Windows 10 Version 1607"},
        {Nt(10, 0, 19045, kWs), L"Windows 10 Version 22H2"},
        {Nt(10, 0, 19046, kWs), L"Windows 10 Build 19046"},
        {Nt(10, 0, 21999, kWs), L"Windows 10 Build 21999"},
        {Nt(10, 0, 22000, kWs), L"Windows 11 RTM"},
        {Nt(10, 0, 22621, kWs), L"Windows 11 22H2"},
        {Nt(10, 0, 26100, kWs), L"Windows 11 Build 26100"},
        {Nt(10, 0, 14393, kServer), L"Windows Server 2016 RTM"},
        {Nt(10, 0, 17134, kServer), L"Windows Server 2016 Version 1803"},
        {Nt(10, 0, 17135, kServer), L"Windows Server 2019 Build 17135"},
        {Nt(10, 0, 17763, kDomainController), L"Windows Server 2019 RTM"},
        {Nt(10, 0, 19550, kServer), L"Windows Server 2019 Build 19550"},
        {Nt(10, 0, 19551, kServer), L"Windows Server 2022 Build 19551"},
        {Nt(10, 0, 20348, kServer), L"Windows Server 2022 RTM"},
        {Nt(10, 1, 19045, kWs), L""},
        {Nt(11, 0, 30000, kWs), L""},
    };
    // Prints the platform too, since 9x and NT records share version numbers.
    for (const auto& c : cases) {
        EXPECT_EQ(prerequisites::BuildOsName(c.os), c.name)
            << c.os.OsMajor << "." << c.os.OsMinor << "." << c.os.OsBuild << " type "
            << int{c.os.OsProductType} << " platform " << c.os.OsPlatform;
    }
}

// Platform 0 gives no name even with valid Windows 7 numbers.
TEST(OsName, UnknownPlatformHasNoName) {
    OsInfo os = Nt(6, 1, 7601, kWs, 1);
    os.OsPlatform = 0;
    EXPECT_EQ(prerequisites::BuildOsName(os), L"");
}

// Raw record without extended fields; HasExtended keeps its default.
VersionRecord Record(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                     std::uint32_t platform, std::wstring spField = {}) {
    VersionRecord r;
    r.MajorVersion = major;
    r.MinorVersion = minor;
    r.BuildNumber = build;
    r.PlatformId = platform;
    r.ServicePackField = std::move(spField);
    return r;
}

// Marks the extended part as read and fills SP numbers, suite mask and product type.
VersionRecord WithExtended(VersionRecord r, std::uint16_t spMajor, std::uint16_t spMinor,
                           std::uint16_t suite, std::uint8_t productType) {
    r.HasExtended = true;
    r.ServicePackMajor = spMajor;
    r.ServicePackMinor = spMinor;
    r.SuiteMask = suite;
    r.ProductType = productType;
    return r;
}

// 73010104 is 0x045A0BB8: the high word 0x045A gives 4.90 and the low word 0x0BB8 is 3000, so
// minor becomes 90 and the build 3000.
TEST(OsRecord, OlderWindowsBuildFieldsAreCorrected) {
    // Windows ME reporting 4.10 with 4.90.3000 packed into the build.
    OsInfo me = prerequisites::InterpretVersionRecord(Record(4, 10, 73010104, 1), false);
    EXPECT_EQ(me.OsMinor, 90);
    EXPECT_EQ(me.OsBuild, 3000);
    EXPECT_EQ(me.OsName, L"Windows ME");
    // 98 SE keeps 4.10 in the build's high word.
    OsInfo se = prerequisites::InterpretVersionRecord(Record(4, 10, 0x040A08AE, 1, L" A "), false);
    EXPECT_EQ(se.OsMinor, 10);
    EXPECT_EQ(se.OsBuild, 2222);
    EXPECT_EQ(se.OsName, L"Windows 98 SE");
    EXPECT_FALSE(se.OsIsNt);
    // NT builds above 5000 are real build numbers.
    OsInfo ten = prerequisites::InterpretVersionRecord(
        WithExtended(Record(10, 0, 0x4A65, 2), 0, 0, 0x100, 1), true);
    EXPECT_EQ(ten.OsBuild, 0x4A65);
    EXPECT_EQ(ten.OsName, L"Windows 10 Version 22H2");
}

// 128 characters with the text at 0 and "garbage" at 20; only the part before the first NUL is
// kept.
TEST(OsRecord, ServicePackTextEndsAtTheFirstNul) {
    std::wstring field(128, L'\0');
    field.replace(0, 14, L"Service Pack 3");
    field.replace(20, 7, L"garbage");
    EXPECT_EQ(prerequisites::InterpretVersionRecord(Record(5, 1, 2600, 2, field), false)
                  .ServicePackText,
              L"Service Pack 3");
    // A NUL at position 0 gives empty text.
    std::wstring leadingNul = L"\0Service Pack 3";
    leadingNul[0] = L'\0';
    EXPECT_EQ(prerequisites::InterpretVersionRecord(Record(5, 1, 2600, 2, leadingNul), false)
                  .ServicePackText,
              L"");
}

// For 5.1 with extended data, SP major, suite mask and product type are copied, and the true
// argument gives a 64-bit record.
TEST(OsRecord, ExtendedFieldsOnlyAboveVersionFour) {
    const OsInfo xp = prerequisites::InterpretVersionRecord(
        WithExtended(Record(5, 1, 2600, 2, L"Service Pack 3"), 3, 0, 0x0300, 1), true);
    EXPECT_EQ(xp.OsMajor, 5);
    EXPECT_EQ(xp.OsMinor, 1);
    EXPECT_EQ(xp.OsPlatform, 2);
    EXPECT_TRUE(xp.OsIsNt);
    EXPECT_TRUE(xp.OsIs64Bit);
    EXPECT_EQ(xp.ServicePackMajor, 3);
    EXPECT_EQ(xp.OsSuiteMask, 0x0300);
    EXPECT_EQ(xp.OsProductType, 1);
    EXPECT_EQ(xp.OsName, L"Windows XP SP3");

    // NT 4.0 takes its level from the text even when the extended read worked.
    const OsInfo nt4 = prerequisites::InterpretVersionRecord(
        WithExtended(Record(4, 0, 1381, 2, L"Service Pack 6a"), 6, 0, 0x10, 1), false);
    // NT 4.0 leaves SP major, suite and product type at 0 despite the extended data.
    EXPECT_EQ(nt4.ServicePackMajor, 0);
    EXPECT_EQ(nt4.OsSuiteMask, 0);
    EXPECT_EQ(nt4.OsProductType, 0);
    EXPECT_EQ(nt4.OsName, L"Windows NT 4.0 SP6a");

    // A failed extended read leaves the fields at zero: the name is then the
    // server one where workstation and server differ.
    const OsInfo noExtended = prerequisites::InterpretVersionRecord(Record(6, 1, 7601, 2), false);
    EXPECT_EQ(noExtended.ServicePackMajor, 0);
    EXPECT_EQ(noExtended.OsProductType, 0);
    EXPECT_EQ(noExtended.OsName, L"Windows Server 2008 R2 RTM");
}

// The override string, whether it is expected to apply, and the fields expected afterwards.
struct OverrideCase {
    const wchar_t* osDiag;
    bool applied;
    std::int32_t major, minor, build;
    std::uint16_t spMajor;
    std::uint8_t productType;
    bool is64;
    const wchar_t* name;
};

// Exactly six parts are needed: major, minor, build, SP major, product type and bitness. One, five
// or seven parts change nothing. A last part of 1 gives 64-bit, 0, 2 or -1 give 32-bit, and a
// non-number or empty part gives 64-bit. Other unusable parts keep the real value, for example "x"
// as major keeps 6, an empty build keeps 7601, and 999 as product type keeps 1. Blanks around
// parts are accepted.
TEST(OsDiagOverride, SixDottedPartsReplaceTheVersion) {
    // The real system in every case: 64-bit Windows 7 SP1.
    const OverrideCase cases[] = {
        {L"", false, 6, 1, 7601, 1, 1, true, L"Windows 7 SP1"},
        {L"10", false, 6, 1, 7601, 1, 1, true, L"Windows 7 SP1"},
        {L"10.0.19045.0.1", false, 6, 1, 7601, 1, 1, true, L"Windows 7 SP1"},
        {L"10.0.19045.0.1.1.1", false, 6, 1, 7601, 1, 1, true, L"Windows 7 SP1"},
        {L"10.0.22621.0.1.0", true, 10, 0, 22621, 0, 1, false, L"Windows 11 22H2"},
        {L"6.1.7601.1.3.1", true, 6, 1, 7601, 1, 3, true, L"Windows Server 2008 R2 SP1"},
        {L"5.1.2600.2.1.2", true, 5, 1, 2600, 2, 1, false, L"Windows XP SP2"},
        {L"5.1.2600.2.1.-1", true, 5, 1, 2600, 2, 1, false, L"Windows XP SP2"},
        // The last part not being a number means 64-bit.
        {L"5.1.2600.2.1.x", true, 5, 1, 2600, 2, 1, true, L"Windows XP SP2"},
        {L"5.1.2600.2.1.", true, 5, 1, 2600, 2, 1, true, L"Windows XP SP2"},
        // Other parts that are no usable number keep the real value.
        {L"x.0.2600.3.1.0", true, 6, 0, 2600, 3, 1, false, L"Windows Vista SP3"},
        {L"6.3..0.999.1", true, 6, 3, 7601, 0, 1, true, L"Windows 8.1"},
        {L" 10 . 0 . 17763 . 0 . 3 . 1 ", true, 10, 0, 17763, 0, 3, true,
         L"Windows Server 2019 RTM"},
    };
    for (const auto& c : cases) {
        // Each case starts from the same 64-bit Windows 7 SP1 record so one case's override cannot
        // affect the next.
        OsInfo os = Nt(6, 1, 7601, kWs, 1, 0, L"Service Pack 1");
        os.OsIs64Bit = true;
        os.OsName = L"Windows 7 SP1";
        EXPECT_EQ(prerequisites::ApplyOsDiagOverride(os, c.osDiag), c.applied) << c.osDiag;
        EXPECT_EQ(os.OsMajor, c.major) << c.osDiag;
        EXPECT_EQ(os.OsMinor, c.minor) << c.osDiag;
        EXPECT_EQ(os.OsBuild, c.build) << c.osDiag;
        EXPECT_EQ(os.ServicePackMajor, c.spMajor) << c.osDiag;
        EXPECT_EQ(os.OsProductType, c.productType) << c.osDiag;
        EXPECT_EQ(os.OsIs64Bit, c.is64) << c.osDiag;
        EXPECT_EQ(os.OsName, c.name) << c.osDiag;
        // An applied override clears the service-pack text and recomputes the name; a rejected one
        // leaves both.
        EXPECT_EQ(os.ServicePackText, c.applied ? L"" : L"Service Pack 1") << c.osDiag;
    }
}

// The limit is 11.9: 10.0 and 11.9 pass, while 11.10 and 12.0 are too new.
TEST(OsName, VersionsAboveElevenNineAreTooNew) {
    EXPECT_FALSE(prerequisites::IsOsNewerThanSupported(Nt(10, 0, 26100, kWs)));
    EXPECT_FALSE(prerequisites::IsOsNewerThanSupported(Nt(11, 9, 1, kWs)));
    EXPECT_TRUE(prerequisites::IsOsNewerThanSupported(Nt(11, 10, 1, kWs)));
    EXPECT_TRUE(prerequisites::IsOsNewerThanSupported(Nt(12, 0, 1, kWs)));
}

}  // namespace
