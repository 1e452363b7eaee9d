/*
 * Maps a version-10.0-era OS record to one release and gives each release a table of known builds
 * with their labels. ClassifyRelease10 picks the release from the version, the product type and
 * the build. BuildTable then gives that release's table to the name builder, which looks up a
 * label by exact build, and to the OS-list matcher, which reads the table's first and last
 * entries.
 */
#include "prerequisites/os_builds.h"

namespace prerequisites {

namespace {

constexpr BuildLabel kWindows10[] = {
    {10240, L"RTM"},          {10586, L"Version 1511"}, {14393, L"Version 1607"},
    {15063, L"Version 1703"}, {16299, L"Version 1709"}, {17134, L"Version 1803"},
    {17763, L"Version 1809"}, {18362, L"Version 1903"}, {18363, L"Version 1909"},
    {19041, L"Version 2004"}, {19042, L"Version 20H2"}, {19043, L"Version 21H1"},
    {19044, L"Version 21H2"}, {19045, L"Version 22H2"},
};
constexpr BuildLabel kWindows11[] = {{22000, L"RTM"}, {22621, L"22H2"}};
constexpr BuildLabel kServer2016[] = {
    {14393, L"RTM"}, {16299, L"Version 1709"}, {17134, L"Version 1803"}};
constexpr BuildLabel kServer2019[] = {{17763, L"RTM"}};
constexpr BuildLabel kServer2022[] = {{20348, L"RTM"}};

}  // namespace

Release10 ClassifyRelease10(const OsInfo& os) {
    const bool workstation = os.OsProductType == kProductWorkstation;
    if (os.OsMajor == 6 && os.OsMinor == 4)
        return workstation ? Release10::Windows10 : Release10::Server2016;
    if (os.OsMajor != 10 || os.OsMinor != 0) return Release10::None;
    if (workstation)
        return os.OsBuild < kFirstWindows11Build ? Release10::Windows10 : Release10::Windows11;
    // Example: a server on 10.0 build 17763 is at or past 17135 and no later than 19550, so it is
    // Server2019. Build 20348 is past 19550, so it is Server2022.
    if (os.OsBuild < kFirstServer2019Build) return Release10::Server2016;
    if (os.OsBuild <= kLastServer2019Build) return Release10::Server2019;
    return Release10::Server2022;
}

std::span<const BuildLabel> BuildTable(Release10 release) {
    switch (release) {
        case Release10::Windows10: return kWindows10;
        case Release10::Windows11: return kWindows11;
        case Release10::Server2016: return kServer2016;
        case Release10::Server2019: return kServer2019;
        case Release10::Server2022: return kServer2022;
        case Release10::None: break;
    }
    // None gets an empty span, so a caller that loops over it finds no label.
    return {};
}

}  // namespace prerequisites
