// Where the install items put things.  A file target or a shortcut folder
// that is not a full path once its placeholders are replaced lands in
// whatever folder Setup.exe was started from, and the removal, started from
// somewhere else, would delete a user's file of that name there.  Such a
// line is a fault of the definition, found before anything changes: Setup.exe
// refuses it and the package check names it.
#pragma once

#include <string_view>
#include <vector>

#include "definition/definition_errors.h"
#include "definition/definition_lines.h"
#include "definition/sections.h"

namespace definition {

// The <INSTALL> targets and the <LINKS> locations that are not full paths,
// hold a placeholder Setup.exe does not know, or (locations) name no
// location word Setup.exe knows; each fault with its line and key, in line
// order.  Works on the lines as written and on the lines after the first
// stage of placeholders alike: placeholders that are only known at run time
// (the folder the user chooses, registry values, environment variables)
// are taken for what they are, and what they gave is judged once they are
// replaced.
std::vector<DefinitionError> FindItemPathFaults(const DefinitionLines& lines, const SectionTable& table);

// "<NAME>" (brackets included) is a placeholder Setup.exe replaces in some
// line of the definition, at start-up or once the folder is chosen.
bool IsKnownPlaceholder(std::wstring_view bracketed);

}  // namespace definition
