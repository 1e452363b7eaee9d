// What the uninstaller says, in the language the installation used (its
// "LANGUAGENAME:" line).  The setup's language file carries no texts of the
// uninstaller's, so the uninstaller has its own, one set for every language
// the language file offers; any other language gets the English set.
#pragma once

#include <string>
#include <string_view>

namespace records {

struct UninstallerTexts {
    const wchar_t* language;    // as the language file names it
    const wchar_t* title;
    const wchar_t* confirm;     // %1: product
    const wchar_t* removed;           // %1: product
    const wchar_t* removedAtRestart;  // %1: product; files in use go at the restart
    const wchar_t* incomplete;        // %1: product, %2: the log
};

const UninstallerTexts& UninstallerTextsFor(std::wstring_view languageName);

// The text with "%1" and "%2" replaced.
std::wstring FillUninstallerText(std::wstring_view text, std::wstring_view first, std::wstring_view second = {});

}  // namespace records
