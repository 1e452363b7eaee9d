// File-system redirection of this 32-bit process on 64-bit Windows: off while
// the installation works on 64-bit folders, on again around the steps that
// need the 32-bit view.  Only used for 64-bit installs on 64-bit Windows, and
// each switch writes its pair of log lines.
#pragma once

#include "engine/run_state.h"

namespace engine {

bool RedirectionApplies(const RunState& s);
// "again" marks the second switch-off after the file phase in the log.
void TurnRedirectionOff(RunState& s, bool again = false);
void TurnRedirectionOn(RunState& s);

}  // namespace engine
