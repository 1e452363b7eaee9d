#include "engine/later_phases.h"

namespace engine {

void ProcessRegistryStatements(session::Session&, RegistryPass) {}

void CreateShortcuts(session::Session&) {}

void AddFileTypeAssociationStatements(session::Session&) {}

void InstallMissingPrerequisites(session::Session&) {}

void ProcessTaskItems(session::Session&, TaskPass) {}

}  // namespace engine
