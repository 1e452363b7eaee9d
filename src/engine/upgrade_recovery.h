#pragma once

#include "session/session.h"

namespace engine {

// Puts back user files that a failed upgrade left in TempFolder\KVXUpgradeTemp.
// Restoring them belongs to upgrade processing, which this program does not
// do yet; until then there is never such a folder of ours to restore.
void RecoverFailedUpgrade(session::Session& s);

}  // namespace engine
