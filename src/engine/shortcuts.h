// The shortcuts phase: every <LINKS> item becomes a shell link or an
// Internet shortcut in its folder, and every shortcut file and folder made
// for it is recorded for the uninstaller.
#pragma once

#include "engine/run_state.h"

namespace engine {

void CreateShortcuts(RunState& s);

}  // namespace engine
