// The deciphered definition text as lines.  Line numbers in the rest of the
// parser count from 1, as the definition's authors see them in an editor;
// DefinitionLines is an ordinary vector and LineAt translates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace definition {

using DefinitionLines = std::vector<std::wstring>;

// Lines as written, for CR LF and LF-only line ends alike: the line feed and
// a carriage return right before it are removed, and text after the last
// line feed is a line too.
DefinitionLines SplitDefinitionLines(std::wstring_view text);

// Line n (1-based) of lines.
inline const std::wstring& LineAt(const DefinitionLines& lines, int n) {
    return lines[static_cast<std::size_t>(n - 1)];
}
inline std::wstring& LineAt(DefinitionLines& lines, int n) {
    return lines[static_cast<std::size_t>(n - 1)];
}
inline int LineCount(const DefinitionLines& lines) { return static_cast<int>(lines.size()); }

}  // namespace definition
