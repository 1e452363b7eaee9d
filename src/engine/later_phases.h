// Installation phases whose work belongs to other parts of the engine that
// are not built yet.  The driver calls each where it stands; each one says
// in its comment what it does not do yet.  None of them changes anything.
#pragma once

#include "session/session.h"

namespace engine {

enum class FilePhaseResult { Completed, GoBack };

// Copies the package's files into place.  File installation is not built
// yet: no file is copied.
FilePhaseResult RunFileInstallation(session::Session& s);

// Puts back what the installation changed, from its backups.  Backups come
// with file installation; until then there is nothing to put back.
void RollBackInstallation(session::Session& s);

// File-type associations become registry statements for the registry phase;
// not built yet, so associations are not made.
void AddFileTypeAssociationStatements(session::Session& s);

// Installers of missing components; not built yet, nothing is installed.
void InstallMissingPrerequisites(session::Session& s);

// Scheduled-task items (create/delete, then run); not built yet.
enum class TaskPass { CreateDelete, Run };
void ProcessTaskItems(session::Session& s, TaskPass pass);

}  // namespace engine
