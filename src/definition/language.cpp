/*
 * Language keeps the decoded file text, the parsed file and the index of the chosen entry. Load
 * parses the text and selects an entry; Select picks again from the file already parsed. Each
 * accessor goes through Active() and returns an empty string, 0 or false while nothing is
 * selected. This lets callers query before or after a failed Load.
 */
#include "definition/language.h"

#include <utility>

namespace definition {
namespace {

// A function-local static, so the references returned for missing strings stay valid for the
// program's life.
const std::wstring& Empty() {
    static const std::wstring empty;
    return empty;
}

}  // namespace

std::optional<LanguageLoadFailure> Language::Load(std::wstring fileText, std::wstring_view request,
                                                  std::uint16_t systemLanguageId,
                                                  const FontExists& fontExists) {
    // The /LANGDIAG copy is written with its own mark.
    if (!fileText.empty() && fileText.front() == L'\xFEFF') fileText.erase(0, 1);
    LanguageFileReadResult read = ReadLanguageFile(fileText);
    // Members are assigned only after reading and selection both succeed, so a failure leaves the
    // earlier state untouched.
    if (read.failure) return read.failure;
    LanguageSelection selection = SelectLanguage(read.file, request, systemLanguageId, fontExists);
    if (selection.failure) return selection.failure;

    fileText_ = std::move(fileText);
    file_ = std::move(read.file);
    // The index refers to read.file, which was just moved into file_ with its order intact.
    active_ = selection.choice->index;
    fontName_ = std::move(selection.choice->fontName);
    fallbackFont_ = std::move(selection.choice->fallbackFont);
    systemLanguageId_ = systemLanguageId;
    return std::nullopt;
}

// Keeps fileText_ and file_ and replaces only the selection and the font names.
std::optional<LanguageLoadFailure> Language::Select(std::wstring_view request, std::uint16_t systemLanguageId,
                                                    const FontExists& fontExists) {
    LanguageSelection selection = SelectLanguage(file_, request, systemLanguageId, fontExists);
    if (selection.failure) return selection.failure;
    active_ = selection.choice->index;
    fontName_ = std::move(selection.choice->fontName);
    fallbackFont_ = std::move(selection.choice->fallbackFont);
    systemLanguageId_ = systemLanguageId;
    return std::nullopt;
}

const LanguageEntry* Language::Active() const {
    return active_ ? &file_.languages[*active_] : nullptr;
}

// The enum's value is the string number. A number past the active entry's table, or no selection
// at all, yields the shared empty string.
const std::wstring& Language::Text(LangString id) const {
    const LanguageEntry* active = Active();
    const auto number = static_cast<std::size_t>(id);
    if (!active || number >= active->strings.size()) return Empty();
    return active->strings[number];
}

// A missing string is filled as empty text.
std::wstring Language::Text(LangString id, std::wstring_view p1, std::wstring_view p2) const {
    return FillLanguageString(Text(id), p1, p2);
}

const std::wstring& Language::Name() const {
    const LanguageEntry* active = Active();
    return active ? active->name : Empty();
}

const std::wstring& Language::Series() const {
    const LanguageEntry* active = Active();
    return active ? active->series : Empty();
}

long Language::SeriesNumber() const {
    const LanguageEntry* active = Active();
    return active ? active->SeriesNumber() : 0;
}

int Language::FontMode() const {
    const LanguageEntry* active = Active();
    return active ? active->fontMode : 0;
}

int Language::CharacterSet() const {
    const LanguageEntry* active = Active();
    return active ? active->characterSet : 0;
}

bool Language::IsEnglish() const {
    const LanguageEntry* active = Active();
    return active && active->IsEnglish();
}

// The font names come from the selection's choice rather than the entry, while the character set
// and the English test come from the active entry.
LanguageFontInfo Language::FontInfo() const {
    return {fontName_, fallbackFont_, CharacterSet(), IsEnglish()};
}

}  // namespace definition
