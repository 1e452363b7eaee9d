// A System Restore point around the installation (Windows XP and later).
// Where System Restore is missing or refuses, the installation goes on.
#pragma once

#include "session/session.h"

namespace engine {

// Decides whether a restore point is made (settings and "/SRN", "/SRY").
bool RestorePointWanted(const session::Session& s);
void BeginRestorePoint(session::Session& s);
void EndRestorePoint(session::Session& s);

}  // namespace engine
