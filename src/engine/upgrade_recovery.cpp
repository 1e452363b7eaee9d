#include "engine/upgrade_recovery.h"

namespace engine {

void RecoverFailedUpgrade(session::Session&) {}

}  // namespace engine
