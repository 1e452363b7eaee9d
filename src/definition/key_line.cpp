/*
 * Implements KeyLine's lookup and SplitAtMarker. Both functions search an upper-cased copy, then
 * cut the result from the original-case text at the same offset. The two strings must therefore
 * have equal lengths.
 */
#include "definition/key_line.h"

#include "base/text.h"

namespace definition {

KeyLine::KeyLine(std::wstring_view line)
    : trimmed_(base::Trim(line)), upper_(base::UpperCase(trimmed_)) {}

std::optional<std::wstring> KeyLine::Value(std::wstring_view upperKey, KeyPlace place) const {
    const std::size_t at = upper_.find(upperKey);
    // Only the first occurrence is tested. With Start, "INSTDIAG:" in "UNINSTDIAG:x" is found at 2
    // and rejected.
    if (at == std::wstring::npos || (place == KeyPlace::Start && at != 0)) return std::nullopt;
    return trimmed_.substr(at + upperKey.size());
}

MarkerSplit SplitAtMarker(std::wstring_view value, std::wstring_view upperMarker) {
    const std::size_t at = base::UpperCase(value).find(upperMarker);
    if (at == std::wstring::npos) return {std::wstring(value), std::nullopt};
    // For "Run<UNCHECKED>x" this gives before "Run" and after "x".
    return {std::wstring(value.substr(0, at)), std::wstring(value.substr(at + upperMarker.size()))};
}

}  // namespace definition
