// Which language the program speaks: chosen from the Windows language, or
// by name (the definition's USELANGUAGE: value or /LANGFORCE: on the command
// line), then checked against the fonts this computer has.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "definition/language_file.h"

namespace definition {

// Tells whether a font of that name is installed.
using FontExists = std::function<bool(std::wstring_view fontName)>;

struct SystemLanguage {
    int primary;
    int sublanguage;
};
// primary = id AND 0x3FF; sublanguage = id / 1024, rounded.
SystemLanguage SplitLanguageId(std::uint16_t languageId);

// An empty request or "AUTO" (any case) asks for the automatic choice.
bool IsAutomaticLanguageRequest(std::wstring_view request);

std::optional<std::size_t> FindLanguageByName(const LanguageFile& file, std::wstring_view name);

// Languages are visited in header order, each primary code in order.  A
// language that lists sublanguages wins outright when one matches; a
// language that lists none is taken, but a later match still replaces it.
std::optional<std::size_t> AutomaticLanguageChoice(const LanguageFile& file, std::uint16_t languageId);

struct LanguageChoice {
    std::size_t index = 0;       // into file.languages
    std::wstring fontName;       // the language's font, or its fallback when only that is installed
    std::wstring fallbackFont;
};

struct LanguageSelection {
    std::optional<LanguageChoice> choice;
    std::optional<LanguageLoadFailure> failure;  // set when choice is not
};

// The whole selection: a request naming a language chooses it, otherwise the
// automatic choice, otherwise the first language.  A language other than
// English whose font (and fallback) is missing gives way to ENGLISH.
LanguageSelection SelectLanguage(const LanguageFile& file, std::wstring_view request,
                                 std::uint16_t systemLanguageId, const FontExists& fontExists);

// "/LANGFORCE:" on the command line: the trimmed text after it up to the
// next "/" or the end; nothing when the switch is absent.
std::optional<std::wstring> LangForceValue(std::wstring_view commandLine);

// The request for the selection made once the definition is read: the
// /LANGFORCE: value when given, else a USELANGUAGE: value other than empty or
// "AUTO"; nothing when the startup choice stands.
std::optional<std::wstring> LanguageRequestAfterDefinition(std::wstring_view commandLine,
                                                           std::wstring_view useLanguage);

// "/LANGDIAG" asks for the language file to be written out as
// kLanguageDiagnosticFileName in the current folder.
bool WantsLanguageDiagnostic(std::wstring_view commandLine);
inline constexpr wchar_t kLanguageDiagnosticFileName[] = L"KVXSetup-SetupTranslations.txt";

// Font test: `reported` is the face name the system gives back when asked
// for `requested` (empty when it gives none).  The same name, whatever the
// case, means installed.  A different name counts only as the same font
// spelled another way (a localized and an English family name), that is
// when exactly one of the two is plain ASCII and neither is a common Latin
// UI font that the system would substitute for anything.
bool FontReadBackMeansInstalled(std::wstring_view requested, std::wstring_view reported);

}  // namespace definition
