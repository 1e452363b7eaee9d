/*
 * Turns item-line text into numbers the way classic BASIC reads them. LeadingNumber first drops
 * blanks, tabs and line feeds, then either hands the digits after "&H" or "&O" to RadixNumber, or
 * copies the sign, digits, decimal point and exponent into a narrow string for strtod. RadixNumber
 * folds its digits into a 32-bit accumulator and reads the top bit of the 16-bit or 32-bit form as
 * the sign. LeadingInteger rounds what LeadingNumber returns and refuses anything outside
 * -32768..32767.
 */
#include "definition/items_numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace definition::items {
namespace {

bool IsSkipped(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n'; }

// The text without the characters the conversion skips.
std::wstring Compact(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text)
        if (!IsSkipped(c)) out += c;
    return out;
}

int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    // 99 is above every radix, so RadixNumber stops at the first character that is not a digit of
    // its base.
    return 99;
}

// "&H" and "&O" numbers are 16-bit when they fit four hexadecimal digits
// (six octal ones) and 32-bit otherwise, with the sign taken from the top bit.
double RadixNumber(std::wstring_view digits, int radix) {
    std::uint64_t value = 0;
    std::size_t count = 0;
    for (wchar_t c : digits) {
        const int d = DigitValue(c);
        if (d >= radix) break;
        // The mask keeps only the low 32 bits, so a long run of digits wraps around instead of
        // overflowing.
        value = (value * static_cast<unsigned>(radix) + static_cast<unsigned>(d)) & 0xFFFFFFFFull;
        ++count;
    }
    // Hexadecimal picks the form by digit count and octal by value: "&HFFFF" has 4 digits, so it
    // gives 65535 - 65536 = -1, while "&H0FFFF" has 5 digits and stays 65535; "&O177777" is 65535,
    // which gives -1.
    const bool shortForm = radix == 16 ? count <= 4 : value <= 0xFFFF;
    if (shortForm)
        return value > 0x7FFF ? static_cast<double>(value) - 65536.0 : static_cast<double>(value);
    return value > 0x7FFFFFFF ? static_cast<double>(value) - 4294967296.0
                              : static_cast<double>(value);
}

}  // namespace

double LeadingNumber(std::wstring_view text) {
    const std::wstring s = Compact(text);
    if (s.size() >= 2 && s[0] == L'&') {
        if (s[1] == L'H' || s[1] == L'h') return RadixNumber(std::wstring_view(s).substr(2), 16);
        if (s[1] == L'O' || s[1] == L'o') return RadixNumber(std::wstring_view(s).substr(2), 8);
        // "&" followed by any other letter gives 0.
        return 0;
    }
    std::size_t i = 0;
    std::string number;  // the recognised part, in the form strtod reads
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) number += static_cast<char>(s[i++]);
    std::size_t mantissaDigits = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
        number += static_cast<char>(s[i++]);
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == L'.') {
        number += '.';
        ++i;
        while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
            number += static_cast<char>(s[i++]);
            ++mantissaDigits;
        }
    }
    // A lone sign or point, such as "-" or ".", counts as no number.
    if (mantissaDigits == 0) return 0;
    if (i < s.size() && (s[i] == L'E' || s[i] == L'e' || s[i] == L'D' || s[i] == L'd')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) exponent += static_cast<char>(s[j++]);
        std::size_t exponentDigits = 0;
        while (j < s.size() && s[j] >= L'0' && s[j] <= L'9') {
            exponent += static_cast<char>(s[j++]);
            ++exponentDigits;
        }
        // "D" becomes "e" because strtod does not read it; an exponent without digits, as in
        // "12E", is dropped, giving 12.
        if (exponentDigits > 0) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

std::optional<int> LeadingInteger(std::wstring_view text) {
    const double rounded = std::nearbyint(LeadingNumber(text));  // ties to even
    // The negated test also refuses NaN. A huge value such as "1E999" reads as infinity and is
    // refused too; 2.5 rounds to 2.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace definition::items
