// Operating-system conditional blocks and the upgrade-file lines, applied to
// the definition lines right after splitting.
//
//   IFCONDITION: OS-XP, OS-7      lines up to the next "/IFCONDITION" are kept
//   ...                           only on the systems listed
//   /IFCONDITION
//
// Blocks do not nest: a directive may switch skipping on but never off, and
// the first "/IFCONDITION" ends all skipping.
#pragma once

#include "definition/definition_lines.h"

#include <functional>
#include <string>
#include <string_view>

namespace definition {

// Tells whether the running system is one of a comma list of system codes
// ("XP,7"); supplied by the operating-system identification.
using OsListMatch = std::function<bool(std::wstring_view list)>;

// The system list of an "IFCONDITION:" line (given trimmed and upper-cased):
// the text after the key with every "OS-" taken out and the pieces trimmed.
std::wstring IfConditionList(std::wstring_view upperTrimmedLine);

// The kept lines: directive lines are dropped, as are lines inside a block
// whose list the running system does not match.
DefinitionLines ApplyConditionalBlocks(DefinitionLines lines, const OsListMatch& osMatches);

// Upgrade processing carries at most this many files.
inline constexpr std::size_t kMaxUpgradeFileLines = 999;

// The lines between "<UPGRADEFILES>" and "</UPGRADEFILES>", as they stand.
DefinitionLines CollectUpgradeFileLines(const DefinitionLines& lines);

}  // namespace definition
