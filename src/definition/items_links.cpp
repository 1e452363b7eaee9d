// <LINKS>: "target<LOCATION>location<NAME>name" with optional
// "<ARGUMENTS>", "<ICON>", "<WINDOWSTATE>" and "<NOUAC>"; and the two
// operations on the shortcut locations (all users / current user).
#include <algorithm>
#include <array>
#include <cwchar>

#include "base/text.h"
#include "definition/items_messages.h"
#include "definition/items_sections.h"

namespace definition::items {
namespace {

constexpr auto npos = std::wstring_view::npos;

// The trimmed text from `from` up to the nearest of the end marks that follow
// it, or to the end of the line.
std::wstring TextUpTo(std::wstring_view line, std::size_t from,
                      std::initializer_list<std::wstring_view> endMarks) {
    std::size_t end = line.size();
    for (std::wstring_view mark : endMarks) end = std::min(end, FindMarker(line, mark, from));
    return base::TrimmedCopy(line.substr(from, end - from));
}

// A path that stays below the folder it is appended to: relative, no drive
// or stream (":"), no forward slash (Windows takes it for a backslash) and
// no part made only of dots and spaces (Windows reads "..", and "... " as
// well after dropping the trailing dots and spaces).
bool StaysInFolder(std::wstring_view path) {
    if (path.find_first_of(L":/") != npos) return false;
    if (!path.empty() && path.front() == L'\\') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == npos) end = path.size();
        const std::wstring_view part = path.substr(start, end - start);
        if (!part.empty() && part.find_first_not_of(L". ") == npos) return false;
        start = end + 1;
    }
    return true;
}

constexpr std::array<const wchar_t*, 8> kLocationKeywords{L"DESKTOPUSER",   L"DESKTOPALL",   L"STARTMENUUSER",
                                                          L"STARTMENUALL",  L"PROGRAMSUSER", L"PROGRAMSALL",
                                                          L"STARTUPUSER",   L"STARTUPALL"};

// The subfolder after the location's keyword (the last keyword of the list
// found wins, as when the shortcut is made); nothing for a plain folder.
std::wstring_view SubfolderAfterKeyword(std::wstring_view location) {
    std::wstring_view subfolder;
    for (const wchar_t* keyword : kLocationKeywords) {
        const std::size_t at = FindMarker(location, keyword);
        if (at != npos) subfolder = base::Trim(location.substr(at + std::wcslen(keyword)));
    }
    return subfolder;
}

// Names the key of a shortcut that would land outside its folder.
void CheckShortcutStaysInFolder(const ShortcutItem& link) {
    const wchar_t* key = nullptr;
    if (!StaysInFolder(link.Name))
        key = L"<NAME>";
    else if (std::wstring_view sub = SubfolderAfterKeyword(link.Location);
             !sub.empty() && !StaysInFolder(sub.substr(sub.front() == L'\\' ? 1 : 0)))
        key = L"<LOCATION>";
    if (key == nullptr) return;
    ItemsError error{kShortcutLeavesFolderMessage, 2};
    error.key = key;
    throw error;
}

bool IsWebAddress(std::wstring_view target) {
    return base::StartsWithNoCase(target, L"HTTP") || base::StartsWithNoCase(target, L"WWW.");
}

void ParseLinkLine(std::wstring_view line, std::size_t location, std::size_t name,
                   InstallItems& items) {
    ShortcutItem link;
    link.Target = base::TrimmedCopy(line.substr(0, location));
    link.Location = base::TrimmedCopy(line.substr(location + 10, name - location - 10));
    link.Name = TextUpTo(line, name + 6, {L"<"});

    if (const std::size_t at = FindMarker(line, L"<ARGUMENTS>"); at != npos)
        link.Arguments = TextUpTo(line, at + 11, {L"<NOUAC>", L"<ICON>", L"<WINDOWSTATE>"});

    if (const std::size_t at = FindMarker(line, L"<ICON>"); at != npos) {
        // "<NOUAC>" may follow the icon too; it is no part of the file name.
        const std::wstring icon = TextUpTo(line, at + 6, {L"<WINDOWSTATE>", L"<NOUAC>"});
        const std::size_t comma = icon.find(L',');
        if (comma == npos) {
            link.IconFile = icon;
        } else {
            link.IconFile = base::TrimmedCopy(std::wstring_view(icon).substr(0, comma));
            link.IconIndex = TextUpTo(icon, comma + 1, {L"<"});
        }
    } else if (!IsWebAddress(link.Target)) {
        link.IconFile = link.Target;
        link.IconIndex = L"0";
    }

    if (const std::size_t at = FindMarker(line, L"<WINDOWSTATE>"); at != npos) {
        const std::wstring state = base::UpperCase(TextUpTo(line, at + 13, {L"<"}).substr(0, 3));
        if (state == L"MAX")
            link.WindowState = L"3";
        else if (state == L"MIN")
            link.WindowState = L"7";
        else if (state == L"NOR")
            link.WindowState = L"5";
    }
    link.NoUac = FindMarker(line, L"<NOUAC>") != npos;
    CheckShortcutStaysInFolder(link);
    items.Links.push_back(std::move(link));
}

struct ScopePair {
    const wchar_t* allKeyword;  // keyword pairs
    const wchar_t* userKeyword;
    int allFolder;  // folder pairs: special-folder codes
    int userFolder;
};

constexpr std::array<ScopePair, 12> kScopePairs{{
    {L"DESKTOPALL", L"DESKTOPUSER", 0, 0},
    {L"STARTMENUALL", L"STARTMENUUSER", 0, 0},
    {L"PROGRAMSALL", L"PROGRAMSUSER", 0, 0},
    {L"STARTUPALL", L"STARTUPUSER", 0, 0},
    {nullptr, nullptr, 0x19, 0x00},  // desktop
    {nullptr, nullptr, 0x16, 0x0B},  // Start menu
    {nullptr, nullptr, 0x17, 0x02},  // programs
    {nullptr, nullptr, 0x18, 0x07},  // startup
    {nullptr, nullptr, 0x1F, 0x06},  // favourites
    {nullptr, nullptr, 0x2E, 0x05},  // documents
    {nullptr, nullptr, 0x2D, 0x15},  // templates
    {nullptr, nullptr, 0x23, 0x1A},  // application data
}};

struct Replacement {
    std::wstring from, to;
};

constexpr std::array<const wchar_t*, 4> kAllKeywords{L"DESKTOPALL", L"PROGRAMSALL", L"STARTMENUALL",
                                                     L"STARTUPALL"};
constexpr std::array<const wchar_t*, 4> kUserKeywords{L"DESKTOPUSER", L"PROGRAMSUSER",
                                                      L"STARTMENUUSER", L"STARTUPUSER"};

template <std::size_t N>
bool ContainsAny(std::wstring_view text, const std::array<const wchar_t*, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const wchar_t* w) { return FindMarker(text, w) != npos; });
}

}  // namespace

void ParseLinkSection(SectionLines lines, InstallItems& items) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring_view line = base::Trim(lines[i]);
        if (line.empty()) continue;
        const std::size_t location = FindMarker(line, L"<LOCATION>");
        const std::size_t name = FindMarker(line, L"<NAME>");
        if (location == npos || name == npos || name < location + 10) continue;
        try {
            ParseLinkLine(line, location, name, items);
        } catch (ItemsError& error) {
            error.line = static_cast<int>(i) + 1;
            throw;
        }
    }
}

}  // namespace definition::items

namespace definition {

void ChangeLinkScope(InstallItems& items, int mode, const SpecialFolderLookup& specialFolder) {
    if (items.Links.empty() || (mode != 1 && mode != 2)) return;

    std::vector<items::Replacement> replacements;
    for (const items::ScopePair& pair : items::kScopePairs) {
        std::wstring all, user;
        if (pair.allKeyword != nullptr) {
            all = pair.allKeyword;
            user = pair.userKeyword;
        } else {
            all = base::WithoutTrailingBackslash(specialFolder(pair.allFolder));
            user = base::WithoutTrailingBackslash(specialFolder(pair.userFolder));
            if (all.empty() || user.empty()) continue;
        }
        replacements.push_back(mode == 1 ? items::Replacement{all, user}
                                         : items::Replacement{user, all});
    }

    for (ShortcutItem& link : items.Links) {
        for (const items::Replacement& r : replacements) {
            const std::wstring location = base::TrimmedCopy(link.Location);
            const std::size_t at = items::FindMarker(location, r.from);
            if (at == std::wstring_view::npos) continue;
            link.Location = r.to + location.substr(at + r.from.size());
        }
    }
}

void CheckLinkScope(InstallItems& items, bool showLinkChangeOption) {
    items.LinkScope.clear();
    if (items.Links.empty()) return;
    bool all = false, user = false;
    for (const ShortcutItem& link : items.Links) {
        const std::wstring_view location = base::Trim(link.Location);
        all = all || items::ContainsAny(location, items::kAllKeywords);
        user = user || items::ContainsAny(location, items::kUserKeywords);
    }
    if (showLinkChangeOption && all && user) throw ItemsError{kMixedLinkScopeMessage, 2};
    if (all) items.LinkScope = L"ALL";
    if (user) items.LinkScope = L"USER";
    if (items.LinkScope.empty() && showLinkChangeOption)
        throw ItemsError{kNoLinkScopeKeywordMessage, 2};
}

}  // namespace definition
