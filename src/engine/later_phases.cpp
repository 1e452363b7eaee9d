#include "engine/later_phases.h"

namespace engine {

void RetryFailedFileStepAsLoggedOnUser(session::Session&, const base::RuntimeError&) {}

}  // namespace engine
