#include "engine/later_phases.h"

namespace engine {

void ProcessTaskItems(session::Session&, TaskPass) {}

void RetryFailedFileStepAsLoggedOnUser(session::Session&, const base::RuntimeError&) {}

}  // namespace engine
