#pragma once

#include "session/session.h"

namespace engine {

// The installation itself: every phase in order.  The phases come with the
// install driver; until then confirming an installation changes nothing.
void RunInstallation(session::Session& s);

}  // namespace engine
