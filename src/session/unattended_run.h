// Passive and silent runs: the installation (or the patch) started without
// the wizard or the patch dialog.  Neither form is built, so a silent run
// creates no window at all and a passive run shows only its progress notice.
// The decisions on the way are the ones the forms' Next buttons make.
#pragma once

#include "session/session.h"

namespace session {

// The installation the wizard's Next starts, to the end of the run; nothing
// while an installation already runs.
void StartUnattended(Session& s);
// The patch the patch dialog's button applies, likewise.
void StartPatchUnattended(Session& s);

}  // namespace session
