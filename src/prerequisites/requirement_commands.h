// Starting the programs of a custom prerequisite (checkers, installers):
// each runs in its own folder, and the setup folder is the working folder
// again afterwards, as it is for the rest of the run.
#pragma once

#include <string>
#include <vector>

#include "machine/program_launch.h"
#include "prerequisites/requirement_context.h"

namespace prerequisites {

// Waits for the program (show automatic, ShellExecuteEx) in its folder.
machine::LaunchResult RunInProgramFolder(RequirementContext& c, machine::ProgramLauncher& launcher, machine::LaunchRequest request);

// The commands of a run list ("<RUN>" between them), trimmed, empty ones
// left out.
std::vector<std::wstring> SplitRunList(const std::wstring& runList);

}  // namespace prerequisites
