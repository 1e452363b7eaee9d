// The package check: the mistakes a package author makes in a definition,
// each named with its line, found by the same parser Setup.exe runs.  The
// package tool prints them ("package-tool check") and refuses to embed a
// definition with a fatal one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "definition/check_problem.h"
#include "definition/definition_lines.h"
#include "definition/payload_check.h"
#include "definition/sections.h"

namespace definition {

// Keys of the key sections that no table of Setup.exe reads (a misspelt
// key is ignored without this), each a warning with its line.
std::vector<CheckProblem> FindUnknownKeys(const DefinitionLines& lines, const SectionTable& table);

// The plain definition text and the folder of the package it lies in; the
// payload named by <INSTALL> is looked for in that folder.
std::vector<CheckProblem> CheckDefinition(std::wstring_view text, const std::wstring& packageFolder,
                                          const PathExists& exists);

}  // namespace definition
