/*
 * Case-insensitive matching, trimming, path joining and integer parsing over wide strings. Every
 * comparison upper-cases single characters through Upper, so ASCII letters never touch the locale
 * while other characters go through towupper. FindNoCase carries the searching: ContainsNoCase and
 * ReplaceAllNoCase call it, while the prefix and suffix tests cut a piece of the right length and
 * hand it to EqualsNoCase. Results are either views into the caller's text (Trim) or new strings;
 * no state is kept between calls.
 */
#include "base/text.h"

#include <cwctype>

namespace base {

namespace {

// Definitions are mostly ASCII and every key test upper-cases them, so the
// ASCII letters take the short way.
wchar_t Upper(wchar_t c) {
    // Below 0x80 only a to z change, by the fixed distance between the two cases.
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
    return static_cast<wchar_t>(std::towupper(c));
}

}  // namespace

std::wstring UpperCase(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out) c = Upper(c);
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    // Characters that are already equal skip both upper-casings; only differing ones pay for them.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, std::size_t from) {
    // An empty needle matches at from itself, so from equal to the size still gives a position,
    // and anything past it gives npos.
    if (needle.empty()) return from <= haystack.size() ? from : std::wstring_view::npos;
    // After this test the subtraction in last cannot wrap, and every candidate start lies between
    // from and last.
    if (needle.size() > haystack.size() || from > haystack.size() - needle.size()) return std::wstring_view::npos;
    // Called for every marker on every definition line: no copy of the
    // needle, and candidates are found by plain comparison before anything
    // is upper-cased.
    const std::size_t last = haystack.size() - needle.size();
    // skip is the one character the caller has already compared by plain equality, so it is not
    // upper-cased again.
    auto matchesAt = [&](std::size_t i, std::size_t skip) {
        for (std::size_t k = 0; k < needle.size(); ++k)
            if (k != skip && Upper(haystack[i + k]) != Upper(needle[k])) return false;
        return true;
    };
    // Nearly every marker and key holds an ASCII character that is no letter
    // ('>', ':', '.', '/'), mostly at its end, and no other character
    // upper-cases to one: the plain search for it finds the only places the
    // needle can stand.
    const auto isSign = [](wchar_t c) { return c < 0x80 && !(c >= L'A' && c <= L'Z') && !(c >= L'a' && c <= L'z'); };
    // Example: for the needle "Setup:" signs stays 6 and k is 5, so the loop below looks for ':'
    // from from + 5 and tries each hit at hit - 5.
    std::size_t signs = needle.size();  // the last sign is needle[signs - 1]
    while (signs > 0 && !isSign(needle[signs - 1])) --signs;
    if (signs > 0) {
        const std::size_t k = signs - 1;
        // Starting at from + k keeps every start at or after from; the test at - k <= last stops
        // once the needle would run past the end.
        for (std::size_t at = haystack.find(needle[k], from + k); at != std::wstring_view::npos && at - k <= last;
             at = haystack.find(needle[k], at + 1))
            if (matchesAt(at - k, k)) return at - k;
        return std::wstring_view::npos;
    }
    const wchar_t first = Upper(needle[0]);
    const wchar_t firstLower = (first >= L'A' && first <= L'Z') ? static_cast<wchar_t>(first + (L'a' - L'A')) : first;
    for (std::size_t i = from; i <= last; ++i) {
        const wchar_t c = haystack[i];
        // An ASCII character can only match as the first letter's upper or lower form; a character
        // above 0x7F may upper-case to it, so only those go through Upper.
        if (c != first && c != firstLower && (c < 0x80 || Upper(c) != first)) continue;
        if (matchesAt(i, 0)) return i;
    }
    return std::wstring_view::npos;
}

bool ContainsNoCase(std::wstring_view haystack, std::wstring_view needle) {
    return FindNoCase(haystack, needle) != std::wstring_view::npos;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Only blanks and tabs are stripped; carriage returns and line feeds stay.
std::wstring_view Trim(std::wstring_view text) {
    const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::wstring TrimmedCopy(std::wstring_view text) { return std::wstring(Trim(text)); }

std::wstring WithoutTrailingBackslash(std::wstring_view folder) {
    std::wstring out(folder);
    while (!out.empty() && out.back() == L'\\') out.pop_back();
    return out;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring out(folder);
    // An empty folder gives the name alone, and a folder ending in a backslash gets no second one:
    // "C:\" and "x.dll" give "C:\x.dll".
    if (!out.empty() && out.back() != L'\\') out += L'\\';
    out.append(name);
    return out;
}

bool IsPathInside(std::wstring_view path, std::wstring_view folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    // An empty folder, or one made only of backslashes, contains nothing.
    if (folder.empty() || !StartsWithNoCase(path, folder)) return false;
    // A prefix match alone would put "C:\Dataset" inside "C:\Data"; the next character must be a
    // backslash or the path must end there.
    return path.size() == folder.size() || path[folder.size()] == L'\\';
}

std::size_t ReplaceAllNoCase(std::wstring& text, std::wstring_view what, std::wstring_view with) {
    std::size_t count = 0;
    // An empty `what` would match at every position, so nothing is replaced and 0 is returned.
    if (what.empty()) return count;
    // The next search starts after the inserted text: replacing "a" by "aa" in "a" gives "aa" and
    // a count of 1, not an endless loop.
    for (std::size_t at = FindNoCase(text, what); at != std::wstring::npos;
         at = FindNoCase(text, what, at + with.size())) {
        text.replace(at, what.size(), with);
        ++count;
    }
    return count;
}

// Each char becomes one wchar_t; no multibyte decoding is done.
std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::optional<std::int64_t> ParseInteger(std::wstring_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Magnitudes up to 2^63 are allowed so that the most negative 64-bit value parses; the
    // positive side is refused further down.
    constexpr std::uint64_t kLimit = 9223372036854775808ull;  // 2^63
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        // value * 10 + digit stays within kLimit exactly when value is at most (kLimit - digit) /
        // 10 rounded down: from 922337203685477580 the digit 8 passes, reaching 2^63, and 9 fails.
        if (value > (kLimit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // So "9223372036854775808" is refused while "-9223372036854775808" gives the smallest 64-bit
    // value.
    if (!negative && value == kLimit) return std::nullopt;
    // The negation is done in unsigned arithmetic, so a magnitude of 2^63 negates without signed
    // overflow.
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

}  // namespace base
