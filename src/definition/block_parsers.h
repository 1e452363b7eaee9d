// The multi-line blocks of <PREREQUISITES> and <MISCELLANEOUS>.  Each parser
// is given the line that opens its block and the text after the block's key,
// appends one record and returns the line number of the closing line, after
// which the section scan continues.
#pragma once

#include "definition/definition_blocks.h"
#include "definition/definition_lines.h"

#include <string>
#include <string_view>
#include <vector>

namespace definition {

// "CUSTOMPREREQUISITE:" ... "/CUSTOMPREREQUISITE" within 100 lines.
int ParseCustomPrerequisiteBlock(const DefinitionLines& lines, int startLine,
                                 std::wstring_view name, std::vector<CustomPrerequisite>& out);

// "TASKSCHEDULERITEM:" ... "/TASKSCHEDULERITEM" within 80 lines.
int ParseTaskSchedulerBlock(const DefinitionLines& lines, int startLine, std::wstring_view name,
                            std::vector<TaskItem>& out);

// "ACLITEM:" ... "/ACLITEM" within 15 lines.
int ParseAclBlock(const DefinitionLines& lines, int startLine, std::wstring_view name,
                  std::vector<PermissionItem>& out);

// One "REGISTRY:" line of a custom prerequisite (the text after the key).
// The keys a block's lines may hold ("FILE:"), as the block's reader knows
// them; a task's lines are read when the task is made.
std::vector<std::wstring> CustomPrerequisiteKeyNames();
std::vector<std::wstring> AclItemKeyNames();
std::vector<std::wstring> TaskSchedulerItemKeyNames();

RegistryCheck ParseRegistryCheck(std::wstring_view value);

// The codes of "APPLIESTO:" and "NADOWHERE:" in a task block, from the
// upper-cased text after the sub-key; current is the value so far.
std::int16_t TaskAppliesTo(std::wstring_view upperText, std::int16_t current);
std::int16_t TaskNaDoWhere(std::wstring_view upperText, std::int16_t current);

}  // namespace definition
