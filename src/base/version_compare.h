// Version texts compared the way file installation decides whether a file
// may replace another: numbers first, component by component, then an
// optional suffix where "alpha" < "beta" < no suffix.
#pragma once

#include <string>
#include <string_view>

namespace base {

struct VersionComparison {
    int result = -1;            // 1 source newer, 0 source older, -1 same
    std::wstring sourceNumber;  // the numbers as the log shows them
    std::wstring targetNumber;
    std::wstring sourceSuffix;  // as split off, untrimmed
    std::wstring targetSuffix;
    std::wstring sourceText;    // the texts with ".0" added to a bare number
    std::wstring targetText;
};

VersionComparison CompareVersions(std::wstring_view source, std::wstring_view target);

}  // namespace base
