// The package check: the mistakes a package author makes in a definition,
// each named with its line, found by the same parser Setup.exe runs.  The
// package tool prints them ("package-tool check") and refuses to embed a
// definition with a fatal one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "definition/definition_lines.h"
#include "definition/payload_check.h"
#include "definition/sections.h"

namespace definition {

struct CheckProblem {
    int line = 0;      // 1-based; 0 when the fault belongs to no one line
    std::wstring text;
    bool fatal = true; // Setup.exe would stop on it (or install less than written)
    bool operator==(const CheckProblem&) const = default;
};

// Keys of the key sections that no table of Setup.exe reads (a misspelt
// key is ignored without this), each a warning with its line.
std::vector<CheckProblem> FindUnknownKeys(const DefinitionLines& lines, const SectionTable& table);

// The plain definition text and the folder of the package it lies in; the
// payload named by <INSTALL> is looked for in that folder.
std::vector<CheckProblem> CheckDefinition(std::wstring_view text, const std::wstring& packageFolder,
                                          const PathExists& exists);

}  // namespace definition
