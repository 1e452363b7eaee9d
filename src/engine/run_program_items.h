// The "<RUNPROGRAMS>" items, started near the end of the installation.
#pragma once

#include "session/session.h"

namespace engine {

// The phase: each item in order, waited for unless "<NOWAIT>"; a failure is
// logged and the next item runs.
void RunProgramItems(session::Session& s);

}  // namespace engine
