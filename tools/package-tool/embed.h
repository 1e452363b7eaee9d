// Putting the package's parts into a copy of Setup.exe as RCDATA resources.
#pragma once

#include <string>
#include <vector>

namespace package_tool {

struct RcDataItem {
    int id;
    std::string bytes;
};

// Puts each item into the program file as RCDATA id: in every language in
// which the program already carries that resource (so Setup.exe finds the
// package's part, never the one it was built with), else language-neutral.
// On failure returns false and a description.
bool EmbedRcData(const std::wstring& program, const std::vector<RcDataItem>& items,
                 std::wstring& error);

}  // namespace package_tool
