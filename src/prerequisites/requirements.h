#pragma once

#include "session/session.h"

namespace prerequisites {

// Memory, processor, display and colour-depth requirements of the package.
// The measurements come with the system-requirements checks; until then no
// requirement stops a run.
void CheckSystemRequirements(session::Session& s);

// Custom prerequisite blocks and the handling of missing components; not
// evaluated yet, so none stops a run.
void EvaluateCustomPrerequisites(session::Session& s);

}  // namespace prerequisites
