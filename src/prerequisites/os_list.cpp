/*
 * Decides whether the running Windows matches an OS list from the setup definition. MatchOsList
 * trims and upper-cases the list and checks the ALL64BIT/ALL32BIT shortcuts. ParseList then splits
 * the list at commas, and ParseEntry turns each piece into a name with an optional number after
 * SP. Names older than Windows 10 are compared by version, product type and service-pack level.
 * Windows 10-era names are compared by build, using the tables in os_builds and the list's other
 * entries of the same name.
 */
#include "prerequisites/os_list.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/text.h"
#include "prerequisites/os_builds.h"

namespace prerequisites {

namespace {

enum class ListName {
    Windows2000, WindowsXP, Server2003, Vista, Server2008, Server2008R2, Windows7, Windows8,
    Windows81, Server2012, Server2012R2, Windows10, Windows11, Server2016, Server2019, Server2022,
};

// An entry is recognised by how it begins; a longer name that begins the
// same way ("2008R2", "81") is kept out of the shorter one.
struct NameRule {
    std::wstring_view Prefix;
    std::wstring_view UnlessContains;
    ListName Name;
};

// Order matters because the first rule whose prefix fits and whose exclusion is absent wins. That
// is why "2008R2" comes before "2008", "81" before "8", and "2012R2" before "2012".
constexpr NameRule kNameRules[] = {
    {L"2000", {}, ListName::Windows2000},
    {L"XP", {}, ListName::WindowsXP},
    {L"2003", {}, ListName::Server2003},
    {L"VISTA", {}, ListName::Vista},
    {L"2008R2", {}, ListName::Server2008R2},
    {L"2008", L"2008R2", ListName::Server2008},
    {L"7", {}, ListName::Windows7},
    {L"81", {}, ListName::Windows81},
    {L"8", L"81", ListName::Windows8},
    {L"2012R2", {}, ListName::Server2012R2},
    {L"2012", L"2012R2", ListName::Server2012},
    {L"10", {}, ListName::Windows10},
    {L"11", {}, ListName::Windows11},
    {L"2016", {}, ListName::Server2016},
    {L"2019", {}, ListName::Server2019},
    {L"2022", {}, ListName::Server2022},
};

struct ListEntry {
    ListName Name = ListName::Windows2000;
    bool HasServicePack = false;
    // The number after "SP": a service-pack level for the older names, a
    // build number for Windows 10 and later.  Empty when it is not a number.
    std::optional<std::int64_t> Number;
    // "XPORIG": Windows XP without a service pack.
    bool Original = false;
};

std::optional<ListEntry> ParseEntry(std::wstring_view entry) {
    for (const NameRule& rule : kNameRules) {
        if (!entry.starts_with(rule.Prefix)) continue;
        if (!rule.UnlessContains.empty() && entry.find(rule.UnlessContains) != entry.npos) continue;
        ListEntry parsed;
        parsed.Name = rule.Name;
        // The number is read from the first "SP" onward: "7SP1" gives 1 and "10SP19045" gives
        // 19045. A negative or unreadable number leaves Number empty, and an entry with SP but no
        // Number matches nothing.
        const std::size_t sp = entry.find(L"SP");
        parsed.HasServicePack = sp != entry.npos;
        if (parsed.HasServicePack) {
            const auto number = base::ParseInteger(entry.substr(sp + 2));
            if (number && *number >= 0) parsed.Number = number;
        }
        // An entry such as "XPORIG" has no SP, so it is marked Original and matches only when the
        // service-pack major is 0.
        parsed.Original = !parsed.HasServicePack && entry.find(L"XPORIG") != entry.npos;
        return parsed;
    }
    return std::nullopt;
}

std::vector<ListEntry> ParseList(std::wstring_view upperList) {
    std::vector<ListEntry> entries;
    // The loop runs while start is at most size, so a trailing comma still yields an empty piece.
    // ParseEntry rejects that piece because no prefix fits it.
    for (std::size_t start = 0; start <= upperList.size();) {
        std::size_t comma = upperList.find(L',', start);
        if (comma == upperList.npos) comma = upperList.size();
        if (auto entry = ParseEntry(base::Trim(upperList.substr(start, comma - start))))
            entries.push_back(*entry);
        start = comma + 1;
    }
    return entries;
}

Release10 ReleaseOf(ListName name) {
    switch (name) {
        case ListName::Windows10: return Release10::Windows10;
        case ListName::Windows11: return Release10::Windows11;
        case ListName::Server2016: return Release10::Server2016;
        case ListName::Server2019: return Release10::Server2019;
        case ListName::Server2022: return Release10::Server2022;
        default: return Release10::None;
    }
}

bool VersionIs(const OsInfo& os, std::int32_t major, std::int32_t minor) {
    return os.OsMajor == major && os.OsMinor == minor;
}

// The version part of an entry named by service-pack level.
bool NamesVersion(const OsInfo& os, ListName name) {
    const bool workstation = os.OsProductType == kProductWorkstation;
    switch (name) {
        case ListName::Windows2000: return VersionIs(os, 5, 0);
        case ListName::WindowsXP: return VersionIs(os, 5, 1);
        case ListName::Server2003: return VersionIs(os, 5, 2);
        case ListName::Vista: return VersionIs(os, 6, 0) && workstation;
        case ListName::Server2008: return VersionIs(os, 6, 0) && !workstation;
        case ListName::Server2008R2: return VersionIs(os, 6, 1) && !workstation;
        case ListName::Windows7: return VersionIs(os, 6, 1) && workstation;
        case ListName::Windows8: return VersionIs(os, 6, 2) && workstation;
        case ListName::Windows81: return VersionIs(os, 6, 3) && workstation;
        case ListName::Server2012: return VersionIs(os, 6, 2) && !workstation;
        case ListName::Server2012R2: return VersionIs(os, 6, 3) && !workstation;
        default: return false;
    }
}

bool MatchesServicePackEntry(const OsInfo& os, const ListEntry& entry) {
    if (!NamesVersion(os, entry.Name)) return false;
    // Without SP, an entry matches every service pack of its version unless it is Original. For
    // example, "XPORIG" fails on XP SP2 because the major is 2.
    if (!entry.HasServicePack) return !entry.Original || os.ServicePackMajor == 0;
    return entry.Number && *entry.Number == os.ServicePackMajor;
}

// "10SP19044" names the builds after the next lower known build up to
// 19044; the list's largest such entry at or past the newest known build
// also covers every later build of that release.
bool MatchesBuildEntry(const OsInfo& os, const ListEntry& entry,
                       const std::vector<ListEntry>& all) {
    const Release10 release = ReleaseOf(entry.Name);
    if (ClassifyRelease10(os) != release) return false;
    if (!entry.HasServicePack) return true;
    if (!entry.Number) return false;

    const std::int64_t b = *entry.Number;
    const std::int64_t build = os.OsBuild;
    // 6.4 was only ever a preview of the first build.
    const bool preview = os.OsMajor == 6;
    const auto table = BuildTable(release);
    // The caller passes only named releases here, and every named release has a non-empty table,
    // so front and back have entries to read.
    const std::int64_t first = table.front().Build;
    const std::int64_t newest = table.back().Build;

    std::int64_t largestListed = b;
    for (const ListEntry& other : all) {
        if (other.Name == entry.Name && other.Number)
            largestListed = std::max(largestListed, *other.Number);
    }
    // An entry that is the list's largest for its name and is at or past the newest known build is
    // open-ended. With "10SP19045", build 19046 also matches.
    if (b >= largestListed && b >= newest && !preview && build >= b) return true;

    // An entry at or below the release's first build covers that build and anything older, and it
    // also covers every 6.4 preview. For example, "10SP10240" matches build 10240.
    if (b <= first) return preview || build <= first;
    // lower becomes the largest known build below b, then any listed number of the same name
    // between that build and b. The entry covers the builds above lower up to b. With
    // "10SP18500,10SP19041", the 19041 entry covers builds 18501 to 19041.
    std::int64_t lower = first;
    for (const BuildLabel& known : table) {
        if (known.Build < b) lower = known.Build;
    }
    for (const ListEntry& other : all) {
        if (other.Name == entry.Name && other.Number && *other.Number > lower && *other.Number < b)
            lower = *other.Number;
    }
    return !preview && build > lower && build <= b;
}

}  // namespace

bool MatchOsList(const OsInfo& os, std::wstring_view list) {
    if (os.OsMajor == 0) return false;
    const std::wstring upper = base::UpperCase(base::Trim(list));
    if (upper.empty()) return false;
    if (os.OsIs64Bit && upper.find(L"ALL64BIT") != upper.npos) return true;
    if (!os.OsIs64Bit && upper.find(L"ALL32BIT") != upper.npos) return true;

    const std::vector<ListEntry> entries = ParseList(upper);
    // Windows 10-era names go to the build matcher together with the whole entry list, so that
    // they can see their neighbours. All other names go to the service-pack matcher.
    return std::any_of(entries.begin(), entries.end(), [&](const ListEntry& entry) {
        return ReleaseOf(entry.Name) == Release10::None ? MatchesServicePackEntry(os, entry)
                                                         : MatchesBuildEntry(os, entry, entries);
    });
}

std::wstring ExpandServicePackList(std::wstring_view list) {
    struct Expansion {
        std::wstring_view Contains, Lacks, Appended;
    };
    // A row adds its later levels when the list contains the first string but not the second,
    // ignoring case. For example, "7SP1" becomes "7SP1,7SP2,7SP3", while "7SP1,7SP2" is left
    // alone.
    static constexpr Expansion kExpansions[] = {
        {L"7SP1", L"7SP2", L"7SP2,7SP3"},
        {L"2008R2SP1", L"2008R2SP2", L"2008R2SP2,2008R2SP3"},
        {L"8SP0", L"8SP1", L"8SP1,8SP2,8SP3"},
        {L"2012SP0", L"2012SP1", L"2012SP1,2012SP2,2012SP3"},
        {L"81SP0", L"81SP1", L"81SP1,81SP2,81SP3"},
        {L"2012R2SP0", L"2012R2SP1", L"2012R2SP1,2012R2SP2,2012R2SP3"},
    };
    std::wstring expanded(list);
    for (const Expansion& row : kExpansions) {
        if (base::ContainsNoCase(expanded, row.Contains) && !base::ContainsNoCase(expanded, row.Lacks)) {
            expanded += L',';
            expanded += row.Appended;
        }
    }
    return expanded;
}

}  // namespace prerequisites
