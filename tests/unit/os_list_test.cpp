/*
 * Tests MatchOsList, which decides whether an OsInfo matches a comma-separated list of Windows
 * names with optional service-pack levels or builds, and ExpandServicePackList, which widens SP
 * entries to the later levels. Os builds a minimal NT record from version, product type, SP level
 * and bitness. ExpectMatches runs a table of list, record and expected answer, and prints the list
 * and version on a failure.
 */
#include <gtest/gtest.h>

#include "prerequisites/os_list.h"

namespace {

using prerequisites::OsInfo;

// Product types as the version record reports them: 1 for workstation, 3 for server.
constexpr std::uint8_t kWs = 1, kServer = 3;

// Sets the NT platform (2) and OsIsNt; the other fields keep their defaults, so OsName stays
// empty.
OsInfo Os(std::int32_t major, std::int32_t minor, std::int32_t build, std::uint8_t productType,
          std::uint16_t spMajor = 0, bool is64 = false) {
    OsInfo os;
    os.OsMajor = major;
    os.OsMinor = minor;
    os.OsBuild = build;
    os.OsPlatform = 2;
    os.OsIsNt = true;
    os.OsProductType = productType;
    os.ServicePackMajor = spMajor;
    os.OsIs64Bit = is64;
    return os;
}

// Windows 10 and 11 workstations and the 2016 to 2022 servers all report 10.0, so only build and
// product type tell them apart.
OsInfo Win10(std::int32_t build) { return Os(10, 0, build, kWs); }
OsInfo Server10(std::int32_t build) { return Os(10, 0, build, kServer); }

struct ListCase {
    const wchar_t* list;
    OsInfo os;
    bool matches;
};

void ExpectMatches(std::initializer_list<ListCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(prerequisites::MatchOsList(c.os, c.list), c.matches)
            << "list " << testing::PrintToString(std::wstring(c.list)) << " on "
            << c.os.OsMajor << "." << c.os.OsMinor << "." << c.os.OsBuild << " type "
            << int{c.os.OsProductType} << " SP" << c.os.ServicePackMajor;
    }
}

// Names for the 6.x-and-older releases depend on version and product type. For example, "2008"
// needs 6.0 server, while 6.1 server is "2008R2", and "10" does not match 6.3.
TEST(OsList, NamesUpToWindows81MatchVersionAndProductType) {
    ExpectMatches({
        {L"2000", Os(5, 0, 2195, kServer, 4), true},
        {L"2003", Os(5, 2, 3790, kServer, 2), true},
        {L"2003", Os(5, 1, 2600, kWs, 3), false},
        {L"VISTA", Os(6, 0, 6002, kWs, 2), true},
        {L"VISTA", Os(6, 0, 6002, kServer, 2), false},
        {L"2008", Os(6, 0, 6002, kServer, 2), true},
        {L"2008", Os(6, 0, 6002, kWs, 2), false},
        {L"2008", Os(6, 1, 7601, kServer, 1), false},
        {L"2008R2", Os(6, 1, 7601, kServer, 1), true},
        {L"2008R2", Os(6, 0, 6002, kServer, 2), false},
        {L"7", Os(6, 1, 7601, kWs, 1), true},
        {L"7", Os(6, 1, 7601, kServer, 1), false},
        {L"8", Os(6, 2, 9200, kWs), true},
        {L"8", Os(6, 3, 9600, kWs), false},
        {L"81", Os(6, 3, 9600, kWs), true},
        {L"81", Os(6, 2, 9200, kWs), false},
        {L"2012", Os(6, 2, 9200, kServer), true},
        {L"2012", Os(6, 3, 9600, kServer), false},
        {L"2012R2", Os(6, 3, 9600, kServer), true},
        {L"2012R2", Os(6, 2, 9200, kServer), false},
        {L"10", Os(6, 3, 9600, kWs), false},
    });
}

// A bare "XP" matches any level, and "XPORIG" matches only level 0. "XPSPn" matches exactly level
// n, is case-insensitive and allows a blank before SP. "XPSP" with no digits, or with a non-digit,
// matches nothing. "2000SP3" fails on SP4 because the level is exact.
TEST(OsList, ServicePackLevels) {
    const OsInfo xpRtm = Os(5, 1, 2600, kWs, 0);
    const OsInfo xpSp2 = Os(5, 1, 2600, kWs, 2);
    const OsInfo xpSp3 = Os(5, 1, 2600, kWs, 3);
    ExpectMatches({
        {L"XP", xpRtm, true},
        {L"XP", xpSp2, true},
        {L"XP", xpSp3, true},
        {L"XPORIG", xpRtm, true},
        {L"XPORIG", xpSp2, false},
        {L"XPSP2", xpSp2, true},
        {L"XPSP2", xpSp3, false},
        {L"XPSP2", xpRtm, false},
        {L"xpsp2", xpSp2, true},
        {L"XP SP2", xpSp2, true},
        {L"XPSP0", xpRtm, true},
        {L"XPSP0", xpSp2, false},
        {L"XPSP", xpRtm, false},
        {L"XPSPX", xpRtm, false},
        {L"7SP1", Os(6, 1, 7601, kWs, 1), true},
        {L"7SP1", Os(6, 1, 7600, kWs, 0), false},
        {L"7SP0", Os(6, 1, 7600, kWs, 0), true},
        {L"2008R2SP1", Os(6, 1, 7601, kServer, 1), true},
        {L"2000SP3", Os(5, 0, 2195, kWs, 4), false},
    });
}

// By build: "10" covers workstations up to 21999 and "11" from 22000. Servers are "2016" up to
// 17134, "2019" from 17135 to 19550 and "2022" from 19551. The 6.4 previews count as "10" and
// "2016". A workstation at build 20348 is not "2022".
TEST(OsList, Windows10AndLaterNamesWithoutBuild) {
    ExpectMatches({
        {L"10", Win10(19045), true},
        {L"10", Win10(21999), true},
        {L"10", Win10(22000), false},
        {L"10", Os(6, 4, 9926, kWs), true},
        {L"10", Server10(14393), false},
        {L"11", Win10(22000), true},
        {L"11", Win10(26100), true},
        {L"11", Win10(21999), false},
        {L"2016", Server10(14393), true},
        {L"2016", Os(6, 4, 9926, kServer), true},
        {L"2016", Server10(17135), false},
        {L"2019", Server10(17135), true},
        {L"2019", Server10(19550), true},
        {L"2019", Server10(19551), false},
        {L"2022", Server10(19551), true},
        {L"2022", Win10(20348), false},
    });
}

// From 10.0 on, the number after SP is a build. A known build names itself, and the newest known
// build names everything after it within the same name. An unknown build B names the builds after
// the known one below it, up to B. For example, 10SP17000 covers 16300 to 17000. SP0 means the
// first build and also the 6.4 previews.
TEST(OsList, BuildNumbersNameTheBuildsUpToThem) {
    ExpectMatches({
        // One build below the newest known names only itself...
        {L"10SP19044", Win10(19043), false},
        {L"10SP19044", Win10(19044), true},
        {L"10SP19044", Win10(19045), false},
        {L"10SP19044", Server10(19044), false},
        // ...the newest known build also names every later Windows 10.
        {L"10SP19045", Win10(19044), false},
        {L"10SP19045", Win10(19045), true},
        {L"10SP19045", Win10(19046), true},
        {L"10SP19045", Win10(21999), true},
        {L"10SP19045", Win10(22000), false},
        {L"10SP19044,10SP19045", Win10(19043), false},
        {L"10SP19044,10SP19045", Win10(19044), true},
        {L"10SP19044,10SP19045", Win10(20000), true},
        // Two builds past the newest known one cover everything from the lower on.
        {L"10SP20000,10SP19045", Win10(19045), true},
        {L"10SP20000,10SP19045", Win10(19046), true},
        {L"10SP20000,10SP19045", Win10(20000), true},
        {L"10SP20000,10SP19045", Win10(21000), true},
        // A build between known ones names the builds after the known one below it.
        {L"10SP17000", Win10(16299), false},
        {L"10SP17000", Win10(16300), true},
        {L"10SP17000", Win10(17000), true},
        {L"10SP17000", Win10(17001), false},
        // 0 or the first build names the first build (and the 6.4 previews).
        {L"10SP0", Win10(10240), true},
        {L"10SP0", Win10(10586), false},
        {L"10SP0", Os(6, 4, 9926, kWs), true},
        {L"10SP10240", Win10(10000), true},
        {L"10SP10586", Os(6, 4, 9926, kWs), false},
        {L"11SP0", Win10(22000), true},
        {L"11SP0", Win10(22621), false},
        {L"11SP22000", Win10(22621), false},
        {L"11SP22621", Win10(22000), false},
        {L"11SP22621", Win10(22621), true},
        {L"11SP22621", Win10(26100), true},
        {L"2016SP0", Server10(14393), true},
        {L"2016SP0", Server10(16299), false},
        {L"2016SP0", Os(6, 4, 9926, kServer), true},
        {L"2016SP17134", Server10(16299), false},
        {L"2016SP17134", Server10(17134), true},
        {L"2016SP17134", Server10(17135), false},
        {L"2019SP0", Server10(17135), true},
        {L"2019SP0", Server10(17763), true},
        {L"2019SP0", Server10(17764), false},
        {L"2019SP17763", Server10(18000), true},
        {L"2019SP17763", Server10(19551), false},
        {L"2022SP0", Server10(20348), true},
        {L"2022SP0", Server10(20349), false},
        {L"2022SP20348", Server10(19551), true},
        {L"2022SP20348", Server10(25000), true},
        {L"2022SP20348", Win10(25000), false},
    });
}

// ALL64BIT and ALL32BIT test only bitness, in any case. Blanks around entries are trimmed. An
// empty or blank list matches nothing, and "WINDOWS 8" is not a recognised name.
TEST(OsList, ListLevelRules) {
    const OsInfo win7x64 = Os(6, 1, 7601, kWs, 1, true);
    const OsInfo win8x86 = Os(6, 2, 9200, kWs);
    // A default record with major version 0, for which every entry fails.
    const OsInfo unknown;
    ExpectMatches({
        {L"ALL64BIT", win7x64, true},
        {L"XP, all64bit", win7x64, true},
        {L"ALL64BIT", win8x86, false},
        {L"ALL32BIT", win8x86, true},
        {L"ALL32BIT", win7x64, false},
        {L" xp , 8 ", win8x86, true},
        {L"XP,,VISTA", win8x86, false},
        {L"", win8x86, false},
        {L"  ", win8x86, false},
        {L"WINDOWS 8", win8x86, false},
        // A record without a major version matches nothing, not even ALL32BIT.
        {L"ALL32BIT", unknown, false},
        {L"XPSP0", unknown, false},
    });
}

// An SP entry for 7, 2008R2, 8, 2012, 81 or 2012R2 gains the higher levels up to SP3. The entry is
// kept as written ("7sp1" stays lower-case) and the added ones are upper-case. Levels already
// listed are not repeated, and the additions go after the whole list in entry order. Entries
// without SP and build-based 10SP entries are left alone.
TEST(OsList, ServicePackListExpansion) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"7SP1", L"7SP1,7SP2,7SP3"},
        {L"7sp1", L"7sp1,7SP2,7SP3"},
        {L"7SP1,7SP2", L"7SP1,7SP2"},
        {L"2008R2SP1", L"2008R2SP1,2008R2SP2,2008R2SP3"},
        {L"8SP0", L"8SP0,8SP1,8SP2,8SP3"},
        {L"2012SP0", L"2012SP0,2012SP1,2012SP2,2012SP3"},
        {L"81SP0", L"81SP0,81SP1,81SP2,81SP3"},
        {L"2012R2SP0", L"2012R2SP0,2012R2SP1,2012R2SP2,2012R2SP3"},
        {L"XP,7SP1,81SP0", L"XP,7SP1,81SP0,7SP2,7SP3,81SP1,81SP2,81SP3"},
        {L"XP,VISTA,7,10SP19045", L"XP,VISTA,7,10SP19045"},
        {L"", L""},
    };
    for (const auto& [list, expanded] : cases)
        EXPECT_EQ(prerequisites::ExpandServicePackList(list), expanded);

    // So a package refusing Windows 7 SP1 refuses its later levels as well.
    const std::wstring refused = prerequisites::ExpandServicePackList(L"7SP1");
    // 7602 at SP2 matches through the added "7SP2" entry, and SP3 matches through "7SP3"; RTM
    // stays outside the list.
    EXPECT_TRUE(prerequisites::MatchOsList(Os(6, 1, 7602, kWs, 2), refused));
    EXPECT_TRUE(prerequisites::MatchOsList(Os(6, 1, 7603, kWs, 3), refused));
    EXPECT_FALSE(prerequisites::MatchOsList(Os(6, 1, 7600, kWs, 0), refused));
}

}  // namespace
