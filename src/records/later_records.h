// The records work that is not built yet: these calls stand where the
// install driver makes them and change nothing.
#pragma once

#include "session/session.h"

namespace records {

// A patch registers its own removal with the patched program's uninstaller.
void AddPatchUninstallToTarget(session::Session& s);

}  // namespace records
