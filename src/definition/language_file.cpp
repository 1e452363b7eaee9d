/*
 * Parses the decoded language file in two passes over trimmed line views. The first pass reads the
 * "ADDLANGUAGE:" header lines into LanguageEntry records from their semicolon fields. The second
 * pass fills each entry's numbered strings from the lines between its series block markers. Views
 * point into the caller's text, and everything kept is copied into owned strings.
 * DecodeLanguageFile turns the stored UTF-16 bytes into that text, and MakeLanguageLoadFailure
 * builds the messages shown on failure.
 */
#include "definition/language_file.h"

#include "base/text.h"
#include "definition/language_strings.h"

namespace definition {
namespace {

constexpr std::wstring_view kHeaderKey = L"ADDLANGUAGE:";

// Lines end with CR LF; the file is split at LF and each line trimmed, so a
// stray CR or blank never becomes part of a name or a string.
std::vector<std::wstring_view> SplitTrimmedLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    // Using <= yields a final empty line after a trailing LF. Empty text yields one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        lines.push_back(base::Trim(line));
        start = end + 1;
    }
    return lines;
}

// Each separator ends a field: "a;;b" gives three fields with an empty middle, and empty text
// gives one empty field.
std::vector<std::wstring_view> SplitFields(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::wstring_view::npos) {
            fields.push_back(base::Trim(text.substr(start)));
            return fields;
        }
        fields.push_back(base::Trim(text.substr(start, end - start)));
        start = end + 1;
    }
}

// The leading digits of a field, as the file's numbers are read; nothing
// when the field does not start with a digit.
std::optional<long> LeadingNumber(std::wstring_view text) {
    if (text.empty() || text[0] < L'0' || text[0] > L'9') return std::nullopt;
    long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        // The largest value multiplied is 100000000, so the result stays within a 32-bit long.
        // Longer numbers give nothing.
        if (value > 100000000L) return std::nullopt;  // far beyond any series or string number
        value = value * 10 + (c - L'0');
    }
    // "12abc" gives 12.
    return value;
}

std::optional<int> HexCode(std::wstring_view text) {
    // Up to four hex digits in either case: "0409" gives 1033 and "1A" gives 26.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (wchar_t c : text) {
        int digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// A code that is not hexadecimal can never equal the system's, so it is left out.
std::vector<int> HexCodeList(std::wstring_view field) {
    std::vector<int> codes;
    if (field.empty()) return codes;
    for (std::wstring_view code : SplitFields(field, L',')) {
        if (auto value = HexCode(code)) codes.push_back(*value);
    }
    return codes;
}

// An empty field gives whenEmpty. A field that does not start with a digit gives 0, so
// characterSet is 1 for "" but 0 for "x".
int NumberOr(std::wstring_view field, int whenEmpty) {
    if (field.empty()) return whenEmpty;
    return static_cast<int>(LeadingNumber(field).value_or(0));
}

struct HeaderLine {
    bool usable = false;
    LanguageEntry entry;
};

HeaderLine ReadHeaderLine(std::wstring_view rest) {
    HeaderLine line;
    std::vector<std::wstring_view> fields = SplitFields(rest, L';');
    // A line needs at least seven fields, with a name and a non-empty codes field; extra fields
    // are ignored. An unusable line is passed over, not reported.
    if (fields.size() < 7 || fields[0].empty() || fields[1].empty()) return line;
    line.usable = true;
    LanguageEntry& entry = line.entry;
    entry.name = fields[0];
    entry.primaryCodes = HexCodeList(fields[1]);
    entry.sublanguageCodes = HexCodeList(fields[2]);
    std::wstring_view font = fields[3];
    // "A, B" gives font A and fallback B. Without a comma there is no fallback.
    if (std::size_t comma = font.find(L','); comma != std::wstring_view::npos) {
        entry.font = base::Trim(font.substr(0, comma));
        entry.fallbackFont = base::Trim(font.substr(comma + 1));
    } else {
        entry.font = font;
    }
    entry.fontMode = NumberOr(fields[4], 0);
    entry.characterSet = NumberOr(fields[5], 1);
    entry.series = fields[6];
    return line;
}

// Fills the entry's strings from the lines between its block's two lines.
void ReadStringBlock(const std::vector<std::wstring_view>& lines, LanguageEntry& entry) {
    // The series is used as written. With series 3 the block runs from "[BEGINSERIES:3]" to
    // "[ENDSERIES:3]", matched without regard to case.
    const std::wstring begin = L"[BEGINSERIES:" + entry.series + L"]";
    const std::wstring end = L"[ENDSERIES:" + entry.series + L"]";
    std::size_t first = 0;
    while (first < lines.size() && !base::EqualsNoCase(lines[first], begin)) ++first;
    // If either marker is missing, seriesFound stays false and strings stays empty, so every Text
    // lookup gives the empty string.
    if (first == lines.size()) return;
    std::size_t last = first + 1;
    while (last < lines.size() && !base::EqualsNoCase(lines[last], end)) ++last;
    if (last == lines.size()) return;

    entry.seriesFound = true;
    // The table is sized so that kLastLanguageString is a valid index.
    entry.strings.assign(kLastLanguageString + 1, std::wstring());
    for (std::size_t i = first + 1; i < last; ++i) {
        std::wstring_view line = lines[i];
        std::size_t equals = line.find(L'=');
        // Lines without "=", or starting with it, are skipped.
        if (equals == std::wstring_view::npos || equals == 0) continue;
        auto number = LeadingNumber(base::Trim(line.substr(0, equals)));
        if (!number || *number < kFirstLanguageString || *number > kLastLanguageString) continue;
        // The value is trimmed, and a repeated number overwrites the earlier one.
        entry.strings[static_cast<std::size_t>(*number)] = base::Trim(line.substr(equals + 1));
    }
}

}  // namespace

bool LanguageEntry::IsEnglish() const {
    if (base::ContainsNoCase(name, L"ENGLISH")) return true;
    for (int code : primaryCodes) {
        // 0x09 is the primary id compared here.
        if (code == 0x09) return true;
    }
    return false;
}

long LanguageEntry::SeriesNumber() const {
    return LeadingNumber(series).value_or(0);
}

LanguageFileReadResult ReadLanguageFile(std::wstring_view text) {
    // A leading mark is dropped here too, whichever path supplied the text.
    if (!text.empty() && text.front() == L'\xFEFF') text.remove_prefix(1);
    std::vector<std::wstring_view> lines = SplitTrimmedLines(text);

    LanguageFileReadResult result;
    std::vector<LanguageEntry>& languages = result.file.languages;
    for (std::wstring_view line : lines) {
        if (!base::StartsWithNoCase(line, kHeaderKey)) {
            // The header ends at the first other line once a language was
            // read; lines before the first language are passed over.
            if (!languages.empty()) break;
            continue;
        }
        HeaderLine header = ReadHeaderLine(line.substr(kHeaderKey.size()));
        if (!header.usable) continue;
        // A usable line without a series ends the read at once, discarding languages already
        // collected.
        if (header.entry.series.empty()) {
            result.failure = MakeLanguageLoadFailure(LanguageLoadError::TranslationNotLoaded);
            return result;
        }
        languages.push_back(std::move(header.entry));
    }
    if (languages.empty()) {
        result.failure = MakeLanguageLoadFailure(LanguageLoadError::NoLanguages);
        return result;
    }
    // Each block is searched over all lines independently, so languages that share a series read
    // the same block.
    for (LanguageEntry& entry : languages) ReadStringBlock(lines, entry);
    return result;
}

std::wstring DecodeLanguageFile(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t offset = 0;
    // Only FF FE is taken as a mark. Any other first two bytes are text.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) offset = 2;
    std::wstring text;
    // The subtraction cannot underflow, because offset is 2 only when size is at least 2. An odd
    // final byte is dropped by the loop condition.
    text.reserve((size - offset) / 2);
    for (std::size_t i = offset; i + 1 < size; i += 2) {
        text.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

LanguageLoadFailure MakeLanguageLoadFailure(LanguageLoadError error, std::wstring_view languageName) {
    switch (error) {
    case LanguageLoadError::NoLanguages:
        return {error, L"Error: No languages could be found for use. This will end."};
    case LanguageLoadError::TranslationNotLoaded:
        return {error, L"Error: A language translation could not be loaded."};
    case LanguageLoadError::LanguageCorrupted:
        // Only this case uses languageName, in the message built after the switch.
        break;
    }
    return {error, L"Error: Language support for language: " + std::wstring(languageName) +
                       L" is corrupted. This will end."};
}

}  // namespace definition
