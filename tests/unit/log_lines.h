// Looking at the lines a step logged: whether one holds a text, and all of
// them as one text for a failure's message.
#pragma once

#include <string>
#include <vector>

namespace log_lines {

inline bool Has(const std::vector<std::wstring>& lines, const std::wstring& part) {
    for (const std::wstring& line : lines)
        if (line.find(part) != std::wstring::npos) return true;
    return false;
}

inline std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

}  // namespace log_lines
