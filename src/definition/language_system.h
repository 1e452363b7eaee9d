// Where the language file meets Windows: the resource it is carried in, the
// system language the automatic choice starts from, and the installed fonts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "definition/language.h"

namespace definition {

// The language file is resource RCDATA 20 of Setup.exe.
inline constexpr int kLanguageFileResourceId = 20;

// The decoded language file of `module`; empty when the module carries none
// (which the reader then reports as "no languages").
std::wstring ReadLanguageResource(HMODULE module);

// The Windows system default language (GetSystemDefaultLangID).
std::uint16_t SystemLanguageId();

// Asks GDI for the font family and applies FontReadBackMeansInstalled to the
// face name it reports.
bool SystemFontExists(std::wstring_view fontName);

// Reads the language file from `module` and selects `request` with this
// computer's language and fonts.
std::optional<LanguageLoadFailure> LoadLanguage(Language& language, HMODULE module, std::wstring_view request);

}  // namespace definition
