#include "engine/install_driver.h"

namespace engine {

void RunInstallation(session::Session& s) { s.InstallRunning = true; }

}  // namespace engine
