// The wizard's optional animation is prepared by a separate helper program
// ("KVXAnimSupport.exe" beside the setup, or carried as resource RCDATA 15),
// which must leave "Gif89.dll" in the system folder and "KVXTEMP.GIF" in the
// temporary folder.  Without them the wizard shows no animation.
#pragma once

#include "session/session.h"

namespace session {

void PrepareAnimation(Session& s);

}  // namespace session
