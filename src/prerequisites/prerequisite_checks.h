// The three kinds of check a custom prerequisite block makes: its checker
// programs, its file conditions and its registry keys and values.  Each
// appends the lines that describe it to the block's result text (when one
// is kept) and answers pass or fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "definition/definition_blocks.h"
#include "machine/program_launch.h"
#include "prerequisites/requirement_context.h"

namespace prerequisites {

// The result lines of one evaluation; null when the block is evaluated
// again after an installation and no text is kept.
using ResultLines = std::vector<std::wstring>*;

inline void AddLine(ResultLines lines, std::wstring line) {
    if (lines != nullptr) lines->push_back(std::move(line));
}

// A checker program: started and waited for; it passes when it leaves no
// "kvxsetup-ret1.dat" in the temporary folder.  `first` keeps its exit code
// (and an Office/Access checker's report) in the block.
bool RunCheckerProgram(RequirementContext& c, machine::ProgramLauncher& launcher, definition::CustomPrerequisite& block, const std::wstring& command,
                       bool first, ResultLines lines);

// A "FILE:" condition.  Nothing when the condition does not apply here (a
// 64-bit system folder on 32-bit Windows with SYSFOLDERMODE: other than 1).
std::optional<bool> CheckFileCondition(RequirementContext& c, const definition::CustomPrerequisite& block,
                                       const std::wstring& line, ResultLines lines);

// A "REGISTRY:" check in the views REGISTRYVIEW: chooses.
bool CheckRegistry(RequirementContext& c, const definition::CustomPrerequisite& block,
                   const definition::RegistryCheck& check, ResultLines lines);

}  // namespace prerequisites
