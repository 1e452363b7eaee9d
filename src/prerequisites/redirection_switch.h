// This 32-bit process's view of the system folder on 64-bit Windows: the
// prerequisite checks switch WOW64 file-system redirection off to look at
// the 64-bit system folder and on to look at the 32-bit one, and put it
// back as they found it.  The session keeps the state, which the install
// driver shares.
#pragma once

#include "session/session.h"

namespace prerequisites {

// Switches redirection off (off = true) or on; true when it is now so (or
// already was).  32-bit Windows has none: always true.
bool SetRedirectionOff(session::Session& s, bool off);

}  // namespace prerequisites
