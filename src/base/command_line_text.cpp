/*
 * Finds where a command line's program name ends and returns the rest, with its leading blank. For
 * example, "\"C:\a b\x.exe\" /q" gives " /q".
 */
#include "base/command_line_text.h"

namespace base {

std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine) {
    std::size_t end = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        end = commandLine.find(L'"', 1);
        end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
    } else {
        end = commandLine.find_first_of(L" \t");
        if (end == std::wstring_view::npos) end = commandLine.size();
    }
    return commandLine.substr(end);
}

}  // namespace base
