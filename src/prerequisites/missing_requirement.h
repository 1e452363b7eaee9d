// What happens to a custom prerequisite that failed: stop, offer its web
// page, let the internet-update helper fetch it, or run the package's own
// installer programs now or just before the installation.
#pragma once

#include <string>

#include "prerequisites/requirement_dialog.h"
#include "machine/program_launch.h"
#include "prerequisites/requirement_context.h"

namespace prerequisites {

// Every failed block in definition order; blocks it requires are dealt with
// first.  May end the run (17, 18, 19, 30).
void HandleFailedPrerequisites(RequirementContext& c, machine::ProgramLauncher& launcher, RequirementDialog& dialog);

// The Office/Access stops, then the requirement fields for block `index`
// (1-based).
void PrepareRequirement(RequirementContext& c, machine::ProgramLauncher& launcher, int index);

// The rights check, then the dialog (or, in a silent run, what its install
// button does); returns only when the component is there now.
void ShowRequirementDialog(RequirementContext& c, machine::ProgramLauncher& launcher, RequirementDialog& dialog);

// The component is missing and nothing is offered: message, silent report,
// abort log, exit code 17.
[[noreturn]] void StandardStop(RequirementContext& c, const std::wstring& name);

}  // namespace prerequisites
