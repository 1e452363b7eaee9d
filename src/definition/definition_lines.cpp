#include "definition/definition_lines.h"

namespace definition {

// Cutting one character before every line feed, as if each line ended in
// CR LF, would eat the last character of every line of a file saved with
// LF-only ends; and dropping the text after the last line feed would lose a
// closing "</INSTALL>" written without a line end.  So only a carriage
// return is removed, and a final unterminated line is kept.
DefinitionLines SplitDefinitionLines(std::wstring_view text) {
    DefinitionLines lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(L'\n', begin);
        const bool terminated = end != std::wstring_view::npos;
        if (!terminated) end = text.size();
        std::wstring_view line = text.substr(begin, end - begin);
        if (terminated && !line.empty() && line.back() == L'\r') line.remove_suffix(1);
        lines.emplace_back(line);
        begin = terminated ? end + 1 : end;
    }
    return lines;
}

}  // namespace definition
