// <DISCLAIMER> (licence or information text, inline or from a file per
// language) and <PUBLISHERINFO> (names shown in Add/Remove Programs).
#include <array>

#include "base/text.h"
#include "definition/items_sections.h"

namespace definition::items {
namespace {

// The "not found" result of FindMarker, which this file compares against.
constexpr auto npos = std::wstring_view::npos;

// Values that the authoring tool fills in for a new package; a package that
// still carries them has no publisher of its own to show.
constexpr std::array<std::wstring_view, 2> kSamplePublishers{L"SOMEBODY", L"MY COMPANY"};
constexpr std::array<std::wstring_view, 2> kSampleAddresses{L"www.yourwebsite.com",
                                                            L"www.yoursupportwebsite.com"};

// Returns the value unchanged unless FindMarker finds either sample address in it, in which case
// the whole value becomes empty and no address is shown.
std::wstring PublisherAddress(std::wstring_view value) {
    for (std::wstring_view sample : kSampleAddresses)
        if (FindMarker(value, sample) != npos) return {};
    return std::wstring(value);
}

}  // namespace

// Clears every disclaimer field before reading, so nothing from an earlier parse survives.
// DisclaimerType stays -1 and TextType stays 0 when no line sets them.
void ParseDisclaimerSection(SectionLines lines, const ItemsContext& context, InstallItems& items) {
    items.DisclaimerText.clear();
    items.DisclaimerType = -1;
    items.DisclaimerFile.clear();
    items.TextType = 0;
    // Language names on "<USE>" lines are upper-cased before comparison, so matching ignores case.
    // An empty language name never matches any line.
    const std::wstring activeLanguage = base::UpperCase(context.LanguageName);
    std::wstring defaultFile;
    bool languageFile = false;

    for (const std::wstring& raw : lines) {
        const std::wstring_view line = base::Trim(raw);
        // A "<USE>" line names a language before the marker and a file after it:
        // "French<USE>lic_fr.txt" gives FRENCH and "lic_fr.txt". The 5 skipped characters are the
        // length of "<USE>".
        if (const std::size_t use = FindMarker(line, L"<USE>"); use != npos) {
            const std::wstring language = base::UpperCase(line.substr(0, use));
            const std::wstring_view file = line.substr(use + 5);
            // A later line for the same language overwrites an earlier one.
            if (!activeLanguage.empty() && language == activeLanguage) {
                items.DisclaimerFile = std::wstring(file);
                languageFile = true;
            }
            if (language == L"DEFAULT") defaultFile = std::wstring(file);
            continue;
        }
        bool setting = false;
        // A line holding either key is treated as a setting and left out of the text. One line may
        // set both keys. 15 and 9 are the lengths of the two keys.
        if (const std::size_t at = FindMarker(line, L"DISCLAIMERTYPE:"); at != npos) {
            items.DisclaimerType = IntegerOrFail(line.substr(at + 15));
            setting = true;
        }
        if (const std::size_t at = FindMarker(line, L"TEXTTYPE:"); at != npos) {
            items.TextType = IntegerOrFail(line.substr(at + 9));
            setting = true;
        }
        // Every other line, blank ones included, is appended trimmed with CR LF, so a non-empty
        // text always ends in CR LF.
        if (!setting) items.DisclaimerText.append(line).append(L"\r\n");
    }
    // The DEFAULT file is used only when no line named the active language. When there is neither,
    // DisclaimerFile stays empty.
    if (!languageFile) items.DisclaimerFile = defaultFile;
}

// Unlike the disclaimer parser, this one resets nothing, so a field whose key is absent keeps its
// earlier value.
void ParsePublisherSection(SectionLines lines, InstallItems& items) {
    for (const std::wstring& raw : lines) {
        const std::wstring_view line = base::Trim(raw);
        // The sample check compares the whole trimmed value without regard to case. "Somebody" is
        // cleared, "Somebody Ltd" is kept. 10 is the length of "PUBLISHER:".
        if (const std::size_t at = FindMarker(line, L"PUBLISHER:"); at != npos) {
            items.Publisher = base::TrimmedCopy(line.substr(at + 10));
            for (std::wstring_view sample : kSamplePublishers)
                if (base::EqualsNoCase(items.Publisher, sample)) items.Publisher.clear();
        }
        // 13 and 11 are the lengths of "PUBLISHERURL:" and "SUPPORTURL:".
        if (const std::size_t at = FindMarker(line, L"PUBLISHERURL:"); at != npos)
            items.PublisherUrl = PublisherAddress(base::Trim(line.substr(at + 13)));
        if (const std::size_t at = FindMarker(line, L"SUPPORTURL:"); at != npos)
            items.SupportUrl = PublisherAddress(base::Trim(line.substr(at + 11)));
    }
}

}  // namespace definition::items
