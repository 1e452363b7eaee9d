// The second attempt of a failed step as the logged-on user, for an
// elevated installation made on behalf of a standard user (the step may
// have failed only because the administrator cannot reach that user's
// places).
#pragma once

#include "base/errors.h"
#include "session/session.h"

namespace engine {

// When the retry applies, logs its lines, starts impersonating and returns
// true: the caller repeats the step and ends the impersonation with
// EndImpersonationRetry after the item.  Impersonating the logged-on user
// comes with the account work; until then the retry never applies.
bool StartImpersonationRetry(session::Session& s, const base::RuntimeError& error);
void EndImpersonationRetry(session::Session& s, bool errorRemains);

}  // namespace engine
