/*
 * Holds the shortcut decisions that need no system calls. ParseLocation scans the keyword table
 * and keeps the last entry the location contains, together with the text after it.
 * SuppressedByBoxes then reads that entry's box flags, or guesses them from the text of an
 * explicit folder. The remaining helpers classify web targets, number a clashing name and format
 * the text of an Internet shortcut.
 */
#include "engine/shortcut_rules.h"

#include <cwchar>

#include "base/text.h"

namespace engine {

namespace {

// Tested in this order; the last one the location holds wins.
constexpr LocationKeyword kKeywords[] = {
    {L"DESKTOPUSER", 0, 0, L" - Link is for DesktopUser", L"\\Desktop", true, false, false, false},
    {L"DESKTOPALL", 25, 0, L" - Link is for DesktopALL", L"\\Desktop", true, false, false, false},
    {L"STARTMENUUSER", 11, 11, L" - Link is for StartMenuUser", L"\\Start Menu", false, true, false, false},
    {L"STARTMENUALL", 22, 11, L" - Link is for StartMenuALL", L"\\Start Menu", false, true, false, false},
    {L"PROGRAMSUSER", 2, 2, L" - Link is for ProgramsUser", L"\\Start Menu\\Programs", false, true, true, true},
    {L"PROGRAMSALL", 23, 2, L" - Link is for ProgramsALL", L"\\Start Menu\\Programs", false, true, true, true},
    {L"STARTUPUSER", 7, 7, L" - Link is for StartupUser", L"\\Start Menu\\Programs\\Startup", false, false, false, false},
    {L"STARTUPALL", 24, 7, L" - Link is for StartupALL", L"\\Start Menu\\Programs\\Startup", false, false, false, false},
};

}  // namespace

ParsedLocation ParseLocation(std::wstring_view location) {
    ParsedLocation place;
    std::size_t after = 0;
    // Every entry is tested and each match overwrites the last, so table order decides, not
    // position in the text: a location holding both DESKTOPUSER and STARTUPALL resolves to
    // STARTUPALL.
    for (const LocationKeyword& k : kKeywords) {
        const std::size_t at = base::FindNoCase(location, k.keyword);
        if (at == std::wstring_view::npos) continue;
        place.keyword = &k;
        after = at + std::wcslen(k.keyword);
    }
    // The subfolder keeps its leading backslash and loses a trailing one, so "PROGRAMSALL\Tools\"
    // gives "\Tools" and a bare "PROGRAMSALL" gives an empty subfolder.
    if (place.keyword) place.subfolder = base::WithoutTrailingBackslash(base::Trim(location.substr(after)));
    return place;
}

bool SuppressedByBoxes(const ParsedLocation& place, std::wstring_view location, const ShortcutBoxes& boxes) {
    bool desktop = false, startMenu = false, programs = false;
    if (place.keyword) {
        desktop = place.keyword->desktopBox;
        startMenu = place.keyword->startMenuBox;
        programs = place.keyword->programsBox;
    } else {
        // Without a keyword the boxes are guessed from the folder text; the Programs box applies
        // only when "START MENU" is present as well, so a folder such as "D:\Programs" is judged
        // by no box.
        const bool hasStartMenu = base::ContainsNoCase(location, L"START MENU");
        const bool hasPrograms = base::ContainsNoCase(location, L"PROGRAMS");
        startMenu = hasStartMenu;
        programs = hasStartMenu && hasPrograms;
        desktop = base::ContainsNoCase(location, L"DESKTOP");
    }
    // A box can suppress only while it is both shown and unticked; a hidden box never stops a
    // shortcut, whatever its ticked state.
    return (desktop && boxes.desktopVisible && !boxes.desktopChecked) ||
           (startMenu && boxes.startMenuVisible && !boxes.startMenuChecked) ||
           (programs && boxes.programsVisible && !boxes.programsChecked);
}

bool IsWebAddress(std::wstring_view target) {
    // The "HTTP" prefix also covers "https" addresses.
    return base::StartsWithNoCase(target, L"HTTP") || base::StartsWithNoCase(target, L"WWW.");
}

std::optional<std::wstring> FreeShortcutName(std::wstring_view name,
                                             const std::function<bool(const std::wstring&)>& taken) {
    // Numbering starts at 2 because the bare name is the one already taken; 499 candidates are
    // tried, each checked through the caller's predicate.
    for (int n = 2; n <= 500; ++n) {
        std::wstring candidate = std::wstring(name) + L" (" + std::to_wstring(n) + L")";
        if (!taken(candidate)) return candidate;
    }
    return std::nullopt;
}

std::wstring InternetShortcutText(std::wstring_view url, std::wstring_view iconIndex, std::wstring_view iconFile) {
    // Lines end in CRLF; the IconIndex and IconFile lines are left out when their values are
    // empty.
    std::wstring text = L"[InternetShortcut]\r\nURL=" + std::wstring(url) + L"\r\n";
    if (!iconIndex.empty()) text += L"IconIndex=" + std::wstring(iconIndex) + L"\r\n";
    if (!iconFile.empty()) text += L"IconFile=" + std::wstring(iconFile) + L"\r\n";
    return text;
}

}  // namespace engine
