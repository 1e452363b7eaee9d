// The per-section steps of ParseProgramSettings.
#pragma once

#include "definition/definition_lines.h"
#include "definition/parse_context.h"
#include "definition/program_settings.h"
#include "definition/sections.h"

#include <string_view>
#include <vector>

namespace definition::detail {

void ParseProgramInfoKeys(const DefinitionLines& lines, SectionBounds bounds,
                          const ParseContext& context, ProgramSettings& settings);
void ParsePrerequisiteKeys(DefinitionLines& lines, SectionBounds bounds,
                           const ParseContext& context, ProgramSettings& settings);
void ParseGuiKeys(DefinitionLines& lines, SectionBounds bounds, int pass,
                  const ParseContext& context, ProgramSettings& settings);
void ResolveAutoGuiType(const ParseContext& context, ProgramSettings& settings);
void ApplyMessageBlocks(const DefinitionLines& lines, const SectionTable& sections,
                        ProgramSettings& settings);
void ParseMiscellaneousPass1Keys(DefinitionLines& lines, SectionBounds bounds,
                                 const ParseContext& context, ProgramSettings& settings);
void ParseMiscellaneousPass2Keys(DefinitionLines& lines, SectionBounds bounds,
                                 const ParseContext& context, ProgramSettings& settings);

// The keys of each settings section as their tables know them, for the
// package check and the definition reference's test.  Those of
// <MISCELLANEOUS> include both passes and the keys that open blocks; those
// of <PREREQUISITES> the custom prerequisite block's.
std::vector<std::wstring_view> ProgramInfoKeyNames();
std::vector<std::wstring_view> GuiKeyNames();
std::vector<std::wstring_view> PrerequisiteKeyNames();
std::vector<std::wstring_view> MiscellaneousKeyNames();

// While no installed version gives an upgrade folder, lines of the section
// that name "<UPGRADEFOLDER>" are emptied before their keys are read.
void BlankUpgradeFolderLines(DefinitionLines& lines, SectionBounds bounds,
                             const ParseContext& context);

}  // namespace definition::detail
