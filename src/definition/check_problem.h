// One fault of a definition as the package check and Setup.exe's start-up
// name it: its line, what is wrong, and whether Setup.exe refuses it.
#pragma once

#include <string>

namespace definition {

struct CheckProblem {
    int line = 0;      // 1-based; 0 when the fault belongs to no one line
    std::wstring text;
    bool fatal = true; // Setup.exe would stop on it (or install less than written)
    bool operator==(const CheckProblem&) const = default;
};

}  // namespace definition
