/*
 * Turns a version record into an OsInfo with its display name, without calling Windows.
 * InterpretVersionRecord corrects fields that older Windows reports oddly, copies the extended
 * fields and then calls BuildOsName. BuildOsName joins a base name, taken from platform, version
 * and product type, with a service-pack or release suffix. ApplyOsDiagOverride overwrites fields
 * from an OSDIAG value and rebuilds the name in the same way. IsOsNewerThanSupported compares the
 * version against the header's limits.
 */
#include "prerequisites/os_name.h"

#include <limits>
#include <vector>

#include "base/text.h"
#include "prerequisites/os_builds.h"

namespace prerequisites {

namespace {

// Windows ME can come back as 4.10 with its real version, 4.90 build 3000,
// packed into the build field.
constexpr std::uint32_t kPackedMillenniumBuild = 0x045A0BB8;  // 4.90.3000

std::wstring Win9xName(const OsInfo& os) {
    const std::wstring sp = base::UpperCase(os.ServicePackText);
    const auto has = [&](std::wstring_view s) { return sp.find(s) != std::wstring::npos; };
    if (os.OsMajor != 4) return {};
    switch (os.OsMinor) {
        case 0:
            // The service-pack text holds the OEM release letter.
            if (!has(L" B") && !has(L" C")) return L"Windows 95 A";
            if (has(L" B") && !has(L" C")) return L"Windows 95 B";
            if (has(L" C") && !has(L" B")) return L"Windows 95 C";
            // Text that holds both " B" and " C" fits no single letter, so it gives no name.
            return {};
        case 10: return has(L" A") ? L"Windows 98 SE" : L"Windows 98";
        case 90: return L"Windows ME";
        default: return {};
    }
}

// On 6.4 the product type chooses between workstation and server. On 10.0 the build also matters
// through ClassifyRelease10: a workstation on build 22621 gives "Windows 11". A major of 10 with a
// minor other than 0 gives no name.
std::wstring NtBaseName(const OsInfo& os) {
    const bool workstation = os.OsProductType == kProductWorkstation;
    const auto pick = [&](const wchar_t* ws, const wchar_t* server) {
        return std::wstring(workstation ? ws : server);
    };
    switch (os.OsMajor) {
        case 3: return os.OsMinor == 51 ? L"Windows NT 3.51" : L"";
        case 4: return L"Windows NT 4.0";
        case 5:
            switch (os.OsMinor) {
                case 0: return L"Windows 2000";
                case 1: return L"Windows XP";
                case 2: return L"Windows Server 2003";
                default: return {};
            }
        case 6:
            switch (os.OsMinor) {
                case 0: return pick(L"Windows Vista", L"Windows Server 2008");
                case 1: return pick(L"Windows 7", L"Windows Server 2008 R2");
                case 2: return pick(L"Windows 8", L"Windows Server 2012");
                case 3: return pick(L"Windows 8.1", L"Windows Server 2012 R2");
                case 4: return pick(L"Windows 10", L"Windows Server 2016");
                default: return {};
            }
        case 10:
            switch (ClassifyRelease10(os)) {
                case Release10::Windows10: return L"Windows 10";
                case Release10::Windows11: return L"Windows 11";
                case Release10::Server2016: return L"Windows Server 2016";
                case Release10::Server2019: return L"Windows Server 2019";
                case Release10::Server2022: return L"Windows Server 2022";
                case Release10::None: return {};
            }
            return {};
        default: return {};
    }
}

// Text without "SERVICE PACK" counts as RTM. Otherwise the highest of 1 to 6 found wins, and "6A"
// overrides it: "Service Pack 6a" gives " SP6a". Text naming no pack from 1 to 6 gives " Unknown
// SP Level".
std::wstring NtFourServicePack(const OsInfo& os) {
    const std::wstring sp = base::UpperCase(os.ServicePackText);
    if (sp.find(L"SERVICE PACK") == std::wstring::npos) return L" RTM";
    std::wstring level = L"Unknown SP Level";
    for (int n = 1; n <= 6; ++n) {
        if (sp.find(L"SERVICE PACK " + std::to_wstring(n)) != std::wstring::npos)
            level = L"SP" + std::to_wstring(n);
    }
    if (sp.find(L"SERVICE PACK 6A") != std::wstring::npos) level = L"SP6a";
    return L" " + level;
}

std::wstring ServicePackSuffix(const OsInfo& os) {
    if (os.ServicePackMajor != 0) {
        std::wstring suffix = L" SP" + std::to_wstring(os.ServicePackMajor);
        if (os.ServicePackMinor != 0) suffix += L"." + std::to_wstring(os.ServicePackMinor);
        return suffix;
    }
    // Windows 8 and later had no service packs, so "RTM" would tell nothing.
    if (os.OsMajor == 5 || (os.OsMajor == 6 && os.OsMinor <= 1)) return L" RTM";
    return {};
}

// A build found in the release's table gets its label, so Windows 10 build 19045 gives " Version
// 22H2". Any other build gives " Build " followed by the number.
std::wstring ReleaseSuffix(const OsInfo& os) {
    for (const BuildLabel& entry : BuildTable(ClassifyRelease10(os))) {
        if (entry.Build == os.OsBuild) return L" " + std::wstring(entry.Label);
    }
    return L" Build " + std::to_wstring(os.OsBuild);
}

std::wstring NtSuffix(const OsInfo& os) {
    if (os.OsMajor == 4) return NtFourServicePack(os);
    // Majors 5 to 9 use the numeric service-pack fields. A 6.4 preview therefore gets a
    // service-pack suffix (usually none), not a release label.
    if (os.OsMajor >= 5 && os.OsMajor <= 9) return ServicePackSuffix(os);
    if (os.OsMajor == 10 && os.OsMinor == 0) return ReleaseSuffix(os);
    return {};
}

// The field is written only when the text parses, is not negative and fits in T. For example,
// "300" leaves the one-byte product type unchanged.
template <typename T>
void ReplaceIfFits(T& field, std::wstring_view text) {
    const auto value = base::ParseInteger(text);
    if (value && *value >= 0 && *value <= std::numeric_limits<T>::max())
        field = static_cast<T>(*value);
}

}  // namespace

OsInfo InterpretVersionRecord(const VersionRecord& record, bool runsUnderWow64) {
    OsInfo os;
    os.OsMajor = static_cast<std::int32_t>(record.MajorVersion);
    os.OsMinor = static_cast<std::int32_t>(record.MinorVersion);
    std::uint32_t build = record.BuildNumber;
    // The packed build is compared before the high word is masked off below, because masking would
    // remove what identifies it.
    if (record.MajorVersion == 4 && record.MinorVersion == 10 && build == kPackedMillenniumBuild)
        os.OsMinor = 90;
    // The 95/98/ME family keeps major and minor in the build's high word.
    if (record.PlatformId == kPlatformWin9x && build > 5000) build &= 0xFFFF;
    os.OsBuild = static_cast<std::int32_t>(build);

    const std::wstring& text = record.ServicePackField;
    os.ServicePackText = text.substr(0, text.find(L'\0'));

    os.OsPlatform = static_cast<std::int32_t>(record.PlatformId);
    os.OsIsNt = record.PlatformId == kPlatformNt;
    os.OsIs64Bit = runsUnderWow64;

    // Versions 4 and below leave the extended fields at zero, so NT 4.0's service pack comes from
    // the text alone.
    if (record.MajorVersion > 4 && record.HasExtended) {
        os.ServicePackMajor = record.ServicePackMajor;
        os.ServicePackMinor = record.ServicePackMinor;
        os.OsSuiteMask = record.SuiteMask;
        os.OsProductType = record.ProductType;
    }
    os.OsName = BuildOsName(os);
    return os;
}

std::wstring BuildOsName(const OsInfo& os) {
    if (os.OsPlatform == kPlatformWin9x) return Win9xName(os);
    if (os.OsPlatform != kPlatformNt) return {};
    std::wstring name = NtBaseName(os);
    if (name.empty()) return name;
    return name + NtSuffix(os);
}

bool ApplyOsDiagOverride(OsInfo& os, std::wstring_view osDiag) {
    // Empty pieces are kept when splitting. So "10.0.19045.0.1" (five parts) is refused, as is
    // "10.0..19045.0.1.1" (seven parts).
    if (osDiag.find(L'.') == std::wstring_view::npos) return false;
    std::vector<std::wstring_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = osDiag.find(L'.', start);
        parts.push_back(osDiag.substr(start, dot - start));
        if (dot == std::wstring_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() != 6) return false;

    // A part that is not a usable number keeps what Windows reported.
    ReplaceIfFits(os.OsMajor, parts[0]);
    ReplaceIfFits(os.OsMinor, parts[1]);
    ReplaceIfFits(os.OsBuild, parts[2]);
    ReplaceIfFits(os.ServicePackMajor, parts[3]);
    ReplaceIfFits(os.OsProductType, parts[4]);
    const auto bits = base::ParseInteger(parts[5]);
    // A last part that is not a number counts as 64-bit. Any number other than 1 means 32-bit.
    os.OsIs64Bit = !bits || *bits == 1;
    // The reported text is cleared, so an overridden NT 4.0 is named RTM.
    os.ServicePackText.clear();
    os.OsName = BuildOsName(os);
    return true;
}

bool IsOsNewerThanSupported(const OsInfo& os) {
    return os.OsMajor > kNewestSupportedMajor ||
           (os.OsMajor == kNewestSupportedMajor && os.OsMinor > kNewestSupportedMinor);
}

}  // namespace prerequisites
