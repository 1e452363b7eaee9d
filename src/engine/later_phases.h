// Installation phases whose work belongs to other parts of the engine that
// are not built yet.  The driver calls each where it stands; each one says
// in its comment what it does not do yet.  None of them changes anything.
#pragma once

#include "base/errors.h"
#include "session/session.h"

namespace engine {

// The second attempt of a failed file step as the logged-on user, for an
// elevated installation made on behalf of a standard user (the step may have
// failed only because the administrator cannot reach that user's places).
// Impersonating the logged-on user comes with the account work; not built
// yet, so nothing is retried and the item's error mode decides at once.
void RetryFailedFileStepAsLoggedOnUser(session::Session& s, const base::RuntimeError& error);

}  // namespace engine
