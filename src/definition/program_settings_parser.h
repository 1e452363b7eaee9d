// ParseProgramSettings: the program settings and blocks of the definition,
// read twice.  Pass 1 runs before the language, folder and account
// decisions; pass 2 after them, when it also checks the settings that only
// make sense together.  The install items (a separate parser) follow pass 2.
#pragma once

#include "definition/definition_lines.h"
#include "definition/parse_context.h"
#include "definition/program_settings.h"
#include "definition/sections.h"

#include <string_view>

namespace definition {

// Every field read by the pass is first put back to its default (pass 2
// keeps GUITYPE's result and the pass-1-only keys).  Lines naming
// "<UPGRADEFOLDER>" may be blanked in lines (ParseContext::noUpgradeFolder).
// Throws DefinitionError; a warning that lets parsing go on is handed to
// context.showWarning.
void ParseProgramSettings(int pass, DefinitionLines& lines, const SectionTable& sections,
                          const ParseContext& context, ProgramSettings& settings);

// Silent wins over passive when both are given.
RunMode RunModeFromCommandLine(std::wstring_view commandLine);

}  // namespace definition
