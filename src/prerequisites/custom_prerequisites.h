// Custom prerequisites: the components the installed program needs, each
// described by a block of checks in <PREREQUISITES>.
#pragma once

#include "prerequisites/requirement_dialog.h"
#include "machine/program_launch.h"
#include "prerequisites/requirement_context.h"

namespace prerequisites {

// Index 0 evaluates every block and keeps each block's result text for the
// log; n > 0 evaluates block n alone, without text, after its component was
// installed.  True when (the last evaluated) block failed.
bool EvaluatePrerequisite(RequirementContext& c, machine::ProgramLauncher& launcher, int index);

// The start-up step: every block evaluated (redirection off for a 64-bit
// install on 64-bit Windows), then the failed ones handled through the
// dialog unless this is the diagnostic run.  The caller skips it for
// "/BYPASSCHECKS".
void EvaluateCustomPrerequisites(RequirementContext& c, machine::ProgramLauncher& launcher, RequirementDialog& dialog);

}  // namespace prerequisites
