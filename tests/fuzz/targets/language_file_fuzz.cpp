// The language file as the setup loads it from its resource, and the choice
// of a language from it for a system language and a set of installed fonts.
// Input: two bytes of Windows language id, one byte saying which fonts are
// installed, then the resource's bytes.
#include "definition/language_selection.h"
#include "definition/language_strings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const auto languageId = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const std::uint8_t fonts = data[2];
    const std::wstring text = definition::DecodeLanguageFile(data + 3, size - 3);
    const definition::LanguageFileReadResult read = definition::ReadLanguageFile(text);
    if (read.failure) return 0;

    const auto& languages = read.file.languages;
    fuzz::Check(!languages.empty(), "a language file without languages was accepted");
    for (const definition::LanguageEntry& entry : languages) {
        fuzz::Check(!entry.seriesFound || entry.strings.size() == definition::kLastLanguageString + 1,
                    "a string block of the wrong size");
        entry.IsEnglish();
        entry.SeriesNumber();
    }
    // Which fonts exist is decided by the name's length, so that a language
    // and its fall-back can each be there or not.
    const definition::FontExists fontExists = [fonts](std::wstring_view name) {
        return (fonts >> (name.size() % 8)) & 1;
    };
    for (std::wstring_view request : {std::wstring_view(), std::wstring_view(languages.back().name)}) {
        const definition::LanguageSelection selection =
            definition::SelectLanguage(read.file, request, languageId, fontExists);
        fuzz::Check(selection.choice.has_value() != selection.failure.has_value(), "a choice and a failure at once");
        if (selection.choice) {
            fuzz::Check(selection.choice->index < languages.size(), "a language chosen outside the file");
            fuzz::Check(languages[selection.choice->index].seriesFound, "a language without strings chosen");
        }
    }
    return 0;
}
