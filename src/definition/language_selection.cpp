#include "definition/language_selection.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace definition {
namespace {

constexpr std::wstring_view kLangForceSwitch = L"/LANGFORCE:";

bool HasNonAscii(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c > 127; });
}

bool IsCommonLatinUiFont(std::wstring_view name) {
    static constexpr std::array<std::wstring_view, 6> kNames = {
        L"ARIAL", L"SEGOE UI", L"SEGOE UI SEMIBOLD", L"TAHOMA", L"VERDANA", L"MS SANS SERIF"};
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](std::wstring_view known) { return base::EqualsNoCase(name, known); });
}

bool Contains(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

LanguageSelection Select(const LanguageFile& file, std::wstring_view request, std::uint16_t systemLanguageId,
                         const FontExists& fontExists, bool englishRetry) {
    LanguageSelection selection;
    if (file.languages.empty()) {
        selection.failure = MakeLanguageLoadFailure(LanguageLoadError::NoLanguages);
        return selection;
    }
    std::optional<std::size_t> index;
    if (!IsAutomaticLanguageRequest(request)) index = FindLanguageByName(file, request);
    if (!index) index = AutomaticLanguageChoice(file, systemLanguageId);
    const std::size_t chosen = index.value_or(0);
    const LanguageEntry& language = file.languages[chosen];

    LanguageChoice choice{chosen, language.font, language.fallbackFont};
    // A language without a font of its own takes the fonts the forms were
    // designed with, so there is nothing to test.
    if (!language.font.empty() && !fontExists(language.font)) {
        if (!language.fallbackFont.empty() && fontExists(language.fallbackFont)) {
            choice.fontName = language.fallbackFont;
        } else if (!language.IsEnglish() && !base::EqualsNoCase(language.font, L"SEGOE UI") &&
                   !englishRetry) {
            // Its texts would show as empty boxes: English reads better.
            // Only once, so a file without ENGLISH cannot send this round
            // in circles.
            return Select(file, L"ENGLISH", systemLanguageId, fontExists, true);
        }
    }
    if (!language.seriesFound) {
        selection.failure = MakeLanguageLoadFailure(LanguageLoadError::LanguageCorrupted, language.name);
        return selection;
    }
    selection.choice = std::move(choice);
    return selection;
}

}  // namespace

SystemLanguage SplitLanguageId(std::uint16_t languageId) {
    // The sublanguage is the identifier divided by 1024 and rounded to the
    // nearest whole number (a half to even), as language files have always
    // been matched.  It equals the upper six bits for every primary language
    // Windows defines; only the user-defined ones (0x200 and up) round up.
    int sublanguage = languageId >> 10;
    const int remainder = languageId & 0x3FF;
    if (remainder > 0x200 || (remainder == 0x200 && sublanguage % 2 == 1)) ++sublanguage;
    return {remainder, sublanguage};
}

bool IsAutomaticLanguageRequest(std::wstring_view request) {
    std::wstring_view trimmed = base::Trim(request);
    return trimmed.empty() || base::EqualsNoCase(trimmed, L"AUTO");
}

std::optional<std::size_t> FindLanguageByName(const LanguageFile& file, std::wstring_view name) {
    std::wstring_view wanted = base::Trim(name);
    for (std::size_t i = 0; i < file.languages.size(); ++i) {
        if (base::EqualsNoCase(file.languages[i].name, wanted)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> AutomaticLanguageChoice(const LanguageFile& file, std::uint16_t languageId) {
    const SystemLanguage system = SplitLanguageId(languageId);
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < file.languages.size(); ++i) {
        const LanguageEntry& language = file.languages[i];
        if (!Contains(language.primaryCodes, system.primary)) continue;
        if (language.sublanguageCodes.empty()) {
            chosen = i;
        } else if (Contains(language.sublanguageCodes, system.sublanguage)) {
            return i;
        }
    }
    return chosen;
}

LanguageSelection SelectLanguage(const LanguageFile& file, std::wstring_view request,
                                 std::uint16_t systemLanguageId, const FontExists& fontExists) {
    return Select(file, request, systemLanguageId, fontExists, false);
}

std::optional<std::wstring> LangForceValue(std::wstring_view commandLine) {
    std::size_t at = base::FindNoCase(commandLine, kLangForceSwitch);
    if (at == std::wstring_view::npos) return std::nullopt;
    std::wstring_view rest = base::Trim(commandLine.substr(at + kLangForceSwitch.size()));
    // The name in quotes (/LANGFORCE:"CHINESE (SIMPLIFIED)"), or the whole
    // switch in quotes, whose closing quote ends the name.
    if (!rest.empty() && rest.front() == L'"') {
        rest.remove_prefix(1);
        return base::TrimmedCopy(rest.substr(0, rest.find(L'"')));
    }
    return base::TrimmedCopy(rest.substr(0, rest.find_first_of(L"/\"")));
}

std::optional<std::wstring> LanguageRequestAfterDefinition(std::wstring_view commandLine,
                                                           std::wstring_view useLanguage) {
    if (auto forced = LangForceValue(commandLine)) return forced;
    if (!IsAutomaticLanguageRequest(useLanguage)) return std::wstring(useLanguage);
    return std::nullopt;
}

bool WantsLanguageDiagnostic(std::wstring_view commandLine) {
    return base::ContainsNoCase(commandLine, L"/LANGDIAG");
}

bool FontReadBackMeansInstalled(std::wstring_view requested, std::wstring_view reported) {
    if (reported.empty()) return false;
    if (base::EqualsNoCase(requested, reported)) return true;
    return HasNonAscii(requested) != HasNonAscii(reported) && !IsCommonLatinUiFont(requested) &&
           !IsCommonLatinUiFont(reported);
}

}  // namespace definition

