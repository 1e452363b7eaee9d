/*
 * Empty bodies for the file-type association and scheduled-task phases, so both do nothing.
 */
#include "engine/later_phases.h"

namespace engine {

void AddFileTypeAssociationStatements(session::Session&) {}

void ProcessTaskItems(session::Session&, TaskPass) {}

}  // namespace engine
