// The file phase's second attempt as the logged-on user.  An administrator
// installing on behalf of a standard user may fail at a step only because the
// administrator cannot reach that user's places (a profile on a network
// share, a folder only the user may write); the step is then repeated while
// impersonating the user, who stays impersonated to the end of the item.
#pragma once

#include "base/errors.h"

namespace engine::files {

struct PhaseState;

// At a step's error: when the run does per-user work as the logged-on user
// and does not impersonate yet, logs why, starts impersonating and returns
// true: the step is to be repeated.  Otherwise false.
bool StartRetryAsLoggedOnUser(PhaseState& st, const base::RuntimeError& error);
// An error while the retry's impersonation is on: ends it (" - Ending
// Impersonation (an error still occurred)").
void EndRetryAfterError(PhaseState& st);
// The end of an item: ends the retry's impersonation (" - Ending
// Impersonation").
void EndRetryAtItemEnd(PhaseState& st);

}  // namespace engine::files
