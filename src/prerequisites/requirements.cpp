#include "prerequisites/requirements.h"

namespace prerequisites {

void CheckSystemRequirements(session::Session&) {}

void EvaluateCustomPrerequisites(session::Session&) {}

}  // namespace prerequisites
