/*
 * Turns setting text into numbers the way the definition's run time reads them. NumericValue
 * strips blanks, tabs and line feeds, then hands the text to ParseNumber, which tries the
 * "&H"/"&O" radix form first and otherwise reads a decimal number. Only the leading number counts
 * and the rest is ignored. IntegerValue and WholeTextInteger both end in RoundToInteger, which
 * rounds halves to even and throws MissingValuesError outside the 16-bit range. WholeTextInteger
 * also requires the number to use up the whole trimmed text.
 */
#include "definition/setting_values.h"

#include "base/text.h"
#include "definition/definition_errors.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <optional>
#include <string>

namespace definition {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Gives the character's digit value in the given radix, or -1 when it is not a digit there; for
// example '9' with radix 8 gives 9, which is not below 8, so -1 is returned and an octal run stops
// there.
int DigitValue(wchar_t c, int radix) {
    int v = -1;
    if (IsDigit(c)) v = c - L'0';
    else if (c >= L'A' && c <= L'F') v = c - L'A' + 10;
    else if (c >= L'a' && c <= L'f') v = c - L'a' + 10;
    return v < radix ? v : -1;
}

struct ParsedNumber {
    double value;
    // 0 means no number was read; WholeTextInteger compares this with the trimmed length to reject
    // trailing text.
    std::size_t consumed;  // characters of the input that formed the number
};

// "&H..." or "&O...": the run time reads values that fit 16 bits as a
// signed 16-bit number (&HFFFF is -1), and those that fit 32 bits as a signed
// 32-bit number.
std::optional<ParsedNumber> ParseRadix(std::wstring_view s) {
    if (s.size() < 2 || s[0] != L'&') return std::nullopt;
    const wchar_t kind = static_cast<wchar_t>(std::towupper(s[1]));
    const int radix = kind == L'H' ? 16 : kind == L'O' ? 8 : 0;
    if (radix == 0) return std::nullopt;
    double value = 0;
    std::size_t i = 2;
    // Digits accumulate in a double and the loop stops at the first character that is not a digit
    // of the radix; for example "&H1F" gives 1*16+15 = 31 with i ending at 4.
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i], radix);
        if (d < 0) break;
        value = value * radix + d;
    }
    // For example, &HFFFF is 65535 and reads back as int16 -1, while &H10000 is 65536, takes the
    // 32-bit branch and stays 65536; anything above 0xFFFFFFFF keeps its accumulated value.
    if (value <= 0xFFFF) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    else if (value <= 0xFFFFFFFFu)
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // "&H" without digits is no number at all.
    return ParsedNumber{value, i > 2 ? i : 0};
}

// Copies the digits, point and exponent into an ASCII string for std::from_chars, while i counts
// every input character that formed the number, the sign included.
ParsedNumber ParseDecimal(std::wstring_view s) {
    std::string ascii;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    bool anyDigit = false;
    for (; i < s.size() && IsDigit(s[i]); ++i, anyDigit = true) ascii += static_cast<char>(s[i]);
    if (i < s.size() && s[i] == L'.') {
        ascii += '.';
        for (++i; i < s.size() && IsDigit(s[i]); ++i, anyDigit = true)
            ascii += static_cast<char>(s[i]);
    }
    // A lone sign or "." has no digit, so it reads as 0 with nothing consumed.
    if (!anyDigit) return {0, 0};
    // "D" is accepted as an exponent mark like "E" and written as "e" for from_chars; the exponent
    // counts only when a digit follows, so "1E" reads as 1 and the "E" stays unconsumed.
    if (i < s.size() && (std::towupper(s[i]) == L'E' || std::towupper(s[i]) == L'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) exponent += static_cast<char>(s[j++]);
        const std::size_t digitsStart = j;
        for (; j < s.size() && IsDigit(s[j]); ++j) exponent += static_cast<char>(s[j]);
        if (j > digitsStart) {
            ascii += exponent;
            i = j;
        }
    }
    if (ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // An out-of-range reading becomes HUGE_VAL, and the sign is applied afterwards.
    if (result.ec == std::errc::result_out_of_range) value = HUGE_VAL;
    return {negative ? -value : value, i};
}

// A text starting with "&H" or "&O" never falls back to decimal, so "&H" alone yields 0 with 0
// consumed; "&X" goes to ParseDecimal and also reads as 0.
ParsedNumber ParseNumber(std::wstring_view s) {
    if (auto radix = ParseRadix(s)) return *radix;
    return ParseDecimal(s);
}

}  // namespace

// Whitespace is removed everywhere, not just at the ends, so "1 2" reads as 12 and "- 5" as -5.
double NumericValue(std::wstring_view text) {
    std::wstring compact;
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\n') compact += c;
    return ParseNumber(compact).value;
}

bool FlagValue(std::wstring_view text) { return NumericValue(text) != 0; }

// Examples: 2.5 has floor 2, which is even, so it stays 2; 3.5 has floor 3, which is odd, so it
// becomes 4; -2.5 has floor -3, fmod gives -1, so it becomes -2.
std::int16_t RoundToInteger(double value) {
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    // The negated test also rejects NaN and HUGE_VAL, because their comparisons fail.
    if (!(whole >= -32768.0 && whole <= 32767.0)) throw MissingValuesError();
    return static_cast<std::int16_t>(whole);
}

std::int16_t IntegerValue(std::wstring_view text) { return RoundToInteger(NumericValue(text)); }

// Inner blanks are not removed here, and trailing text is an error rather than ignored: " 3 "
// gives 3, while "3 ; note", "" and "&H" all throw.
std::int16_t WholeTextInteger(std::wstring_view text) {
    const std::wstring_view trimmed = base::Trim(text);
    const ParsedNumber number = ParseNumber(trimmed);
    if (trimmed.empty() || number.consumed != trimmed.size()) throw MissingValuesError();
    return RoundToInteger(number.value);
}

}  // namespace definition
