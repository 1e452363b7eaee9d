// Installation phases whose work belongs to other parts of the engine that
// are not built yet.  The driver calls each where it stands; each one says
// in its comment what it does not do yet.  None of them changes anything.
#pragma once

#include "base/errors.h"
#include "session/session.h"

namespace engine {

// File-type associations become registry statements for the registry phase;
// not built yet, so associations are not made.
void AddFileTypeAssociationStatements(session::Session& s);

// Scheduled-task items (create/delete, then run); not built yet.
enum class TaskPass { CreateDelete, Run };
void ProcessTaskItems(session::Session& s, TaskPass pass);

}  // namespace engine
