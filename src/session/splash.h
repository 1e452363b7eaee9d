// The welcome splash: a small window with "Welcome to" and the product name
// whose background fades for a moment and then holds for 1.5 seconds before
// the start-up continues.
#pragma once

#include "session/session.h"

namespace session {

// Shows the splash, and when it has faded and held, runs InitialLoad and the
// dispatch.
void RunWelcomeSplash(Session& s);

}  // namespace session
