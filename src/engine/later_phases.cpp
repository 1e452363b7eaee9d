#include "engine/later_phases.h"

namespace engine {

void AddFileTypeAssociationStatements(session::Session&) {}

void RetryFailedFileStepAsLoggedOnUser(session::Session&, const base::RuntimeError&) {}

}  // namespace engine
