// The language the program speaks in this run: the file's languages, the
// one chosen, and its strings.  The session owns one; a second selection
// (after the definition is read) reuses the file already read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "definition/language_file.h"
#include "definition/language_selection.h"
#include "definition/language_strings.h"

namespace definition {

// What the control font rule needs to know about the active language.
struct LanguageFontInfo {
    std::wstring fontName;       // empty: the language has no font of its own
    std::wstring fallbackFont;
    int characterSet = 0;        // 0: keep the control's
    bool isEnglish = false;
};

class Language {
public:
    // Reads the decoded language file and selects a language for `request`
    // (a name, or empty / "AUTO" for the automatic choice).  On failure the
    // previous selection, if any, is kept and the caller ends the run.
    std::optional<LanguageLoadFailure> Load(std::wstring fileText, std::wstring_view request,
                                            std::uint16_t systemLanguageId, const FontExists& fontExists);
    // Selects again from the file already read.
    std::optional<LanguageLoadFailure> Select(std::wstring_view request, std::uint16_t systemLanguageId,
                                              const FontExists& fontExists);

    bool IsLoaded() const { return active_.has_value(); }

    // String n of the active language; empty when it has none.
    const std::wstring& Text(LangString id) const;
    // The same with "%1" and "%2" filled in.
    std::wstring Text(LangString id, std::wstring_view p1, std::wstring_view p2 = {}) const;

    const std::wstring& Name() const;
    const std::wstring& Series() const;
    long SeriesNumber() const;
    const std::wstring& FontName() const { return fontName_; }
    const std::wstring& FallbackFont() const { return fallbackFont_; }
    int FontMode() const;
    int CharacterSet() const;
    bool IsEnglish() const;
    LanguageFontInfo FontInfo() const;
    // The Windows language id the automatic choice was made from.
    std::uint16_t SystemLanguageId() const { return systemLanguageId_; }

    // The whole file as decoded, for the /LANGDIAG copy.
    const std::wstring& FileText() const { return fileText_; }

private:
    const LanguageEntry* Active() const;

    std::wstring fileText_;
    LanguageFile file_;
    // An index, not a pointer, so a Language can be moved.
    std::optional<std::size_t> active_;
    std::wstring fontName_;
    std::wstring fallbackFont_;
    std::uint16_t systemLanguageId_ = 0;
};

}  // namespace definition
