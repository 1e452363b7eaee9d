// The lines Setup.exe would skip, or read otherwise than the author wrote
// them: a misspelt section tag, an item line without a statement or with a
// marker nobody reads, a registry root or value type that does not exist, a
// file flag or a version text without meaning.  Each would be dropped without
// a word at install time, so an error is refused before anything changes (and
// named by the package check); a warning is written to the log.
#pragma once

#include <string_view>
#include <vector>

#include "definition/check_problem.h"
#include "definition/definition_lines.h"
#include "definition/sections.h"

namespace definition {

// In line order.  Works on the lines as written and on the lines after the
// first stage of placeholders alike.
std::vector<CheckProblem> FindLineFaults(const DefinitionLines& lines, const SectionTable& table);

// The markers and statement keys the lines of an item section may hold
// (<INSTALL>, <UPGRADEFILES>, <LINKS>, <REGISTRY>, <UNINSTALLREGISTRY>,
// <RUNPROGRAMS>); empty for the other sections.
std::vector<std::wstring_view> ItemSectionWords(Section section);

}  // namespace definition
