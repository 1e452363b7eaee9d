// What decides where a shortcut goes and whether it is made, without asking
// the system: the location keywords, the wizard's check boxes, the names
// tried when a shortcut of that name exists, and the Internet shortcut's text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocationKeyword {
    const wchar_t* keyword;   // as the definition writes it, upper case
    int csidl;                // the shell folder
    int userCsidl;            // the user twin tried first for an all-users folder that is missing
    const wchar_t* logLine;   // " - Link is for ..."
    const wchar_t* windowsFallback;  // below the Windows folder when the shell has none
    bool desktopBox, startMenuBox, programsBox;
    bool programs;            // a program-group keyword (one item vs several)
};

struct ParsedLocation {
    const LocationKeyword* keyword = nullptr;  // nothing: an explicit folder
    std::wstring subfolder;                    // after the keyword, from its backslash, no trailing one
};

// The last keyword the location contains (ignoring case) and the text after it.
ParsedLocation ParseLocation(std::wstring_view location);

// The wizard's three boxes as the definition sets them (visible, checked).
struct ShortcutBoxes {
    bool desktopVisible = false, desktopChecked = true;
    bool startMenuVisible = false, startMenuChecked = true;
    bool programsVisible = false, programsChecked = true;
};

// True when an unchecked visible box keeps the shortcut from being made.  An
// explicit folder follows the boxes its text suggests ("DESKTOP", "START MENU",
// "PROGRAMS").
bool SuppressedByBoxes(const ParsedLocation& place, std::wstring_view location, const ShortcutBoxes& boxes);

// A target whose first four characters are "HTTP" or "WWW." is a web address.
bool IsWebAddress(std::wstring_view target);

// The name a new shortcut takes when `name` + extension is taken: name (2),
// name (3) ... name (500); nothing when all are taken.
std::optional<std::wstring> FreeShortcutName(std::wstring_view name,
                                             const std::function<bool(const std::wstring&)>& taken);

// The lines of an Internet shortcut file.
std::wstring InternetShortcutText(std::wstring_view url, std::wstring_view iconIndex, std::wstring_view iconFile);

}  // namespace engine
