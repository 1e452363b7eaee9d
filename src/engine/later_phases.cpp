#include "engine/later_phases.h"

namespace engine {

FilePhaseResult RunFileInstallation(session::Session&) { return FilePhaseResult::Completed; }

void RollBackInstallation(session::Session&) {}

void AddFileTypeAssociationStatements(session::Session&) {}

void InstallMissingPrerequisites(session::Session&) {}

void ProcessTaskItems(session::Session&, TaskPass) {}

}  // namespace engine
