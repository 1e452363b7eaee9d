// The language file: every text the end user sees, in twelve languages.
// It is UTF-16 text (carried as resource RCDATA 20) made of a header of
// "ADDLANGUAGE:" lines, one per language, and one block of numbered strings
// per language ("[BEGINSERIES:s]" ... "[ENDSERIES:s]").  This reader works
// on the decoded text only; loading the resource is in language_system.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace definition {

// The three ways loading the language file ends the program.  The caller
// shows `message` in a plain system message box with the error icon and the
// title kLanguageErrorTitle, then ends the run.
enum class LanguageLoadError {
    NoLanguages,           // the header names no usable language
    TranslationNotLoaded,  // a header line has no series number
    LanguageCorrupted,     // the chosen language's string block is incomplete
};

struct LanguageLoadFailure {
    LanguageLoadError error;
    std::wstring message;
};

inline constexpr wchar_t kLanguageErrorTitle[] = L"Error";

struct LanguageEntry {
    std::wstring name;                   // matched without regard to case
    std::vector<int> primaryCodes;       // Windows primary language ids
    std::vector<int> sublanguageCodes;   // empty: any sublanguage
    std::wstring font;                   // may be empty
    std::wstring fallbackFont;           // after the "," of the font field
    int fontMode = 0;                    // 0, 1 or 2
    int characterSet = 1;
    std::wstring series;                 // number of the string block, as written
    bool seriesFound = false;            // both block lines exist
    // Index = string number; entry 0 is unused.  Missing numbers are empty.
    std::vector<std::wstring> strings;

    // English means the name holds "ENGLISH" or a primary code is 09: other
    // parts of the program then show their fixed English messages.
    bool IsEnglish() const;
    long SeriesNumber() const;
};

struct LanguageFile {
    std::vector<LanguageEntry> languages;  // in header order
};

struct LanguageFileReadResult {
    LanguageFile file;
    std::optional<LanguageLoadFailure> failure;
};

// Reads the header and every language's string block.  A language whose
// block is missing is still listed (seriesFound false); only choosing it is
// an error.
LanguageFileReadResult ReadLanguageFile(std::wstring_view text);

// The file as stored: UTF-16 little-endian, normally with a byte-order mark
// (dropped here).
std::wstring DecodeLanguageFile(const void* data, std::size_t size);

LanguageLoadFailure MakeLanguageLoadFailure(LanguageLoadError error, std::wstring_view languageName = {});

}  // namespace definition
