// Numbers in item lines are read the way the definition's authors expect
// from the classic BASIC run time: the leading number of the text, blanks
// inside it ignored, no number at all giving 0 ("ERRORGENERATE:" followed by
// nothing means 0, "<LINENUM>3 " means 3).
#pragma once

#include <optional>
#include <string_view>

namespace definition::items {

// The leading number of the text: optional sign, digits, a decimal point,
// an exponent ("E" or "D"), or a "&H"/"&O" radix prefix; blanks, tabs and
// line feeds anywhere are skipped; reading stops at the first other
// character.  No number gives 0.
double LeadingNumber(std::wstring_view text);

// LeadingNumber rounded to the nearest whole number (halves to even) when it
// fits the definition's 16-bit integers; nothing when it does not.
std::optional<int> LeadingInteger(std::wstring_view text);

}  // namespace definition::items
