// How setting values become numbers.  The definition's authors rely on the
// forgiving reading of the original run time: the leading number of the text
// counts and anything after it is ignored, so "1 ; comment" is 1 and "yes"
// is 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace definition {

// The leading number of text: blanks, tabs and line feeds anywhere are
// skipped; then an optional sign, digits with an optional "." fraction and
// an optional exponent (E or D), or "&H"/"&O" with hexadecimal/octal digits.
// No number gives 0.
double NumericValue(std::wstring_view text);

// A flag is on when the leading number is not 0.
bool FlagValue(std::wstring_view text);

// Rounds to the nearest whole number, halves to the even one; throws the
// missing-values DefinitionError outside the 16-bit range.
std::int16_t RoundToInteger(double value);

// An integer setting: the leading number, rounded.
std::int16_t IntegerValue(std::wstring_view text);

// The whole text (blanks around it allowed) must be a number; otherwise the
// missing-values DefinitionError is thrown.
std::int16_t WholeTextInteger(std::wstring_view text);

}  // namespace definition
