// The execution level a program's manifest asks for, so that a program that
// needs administrator rights is started elevated at the end of the setup.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_state.h"

namespace engine {

// "asInvoker", "highestAvailable", "requireAdministrator" or empty, from the
// text of a manifest.
std::wstring ExecutionLevelIn(std::wstring_view manifestText);

// The program's own manifest: program + ".manifest" beside it, else its
// embedded manifest resource.
std::wstring GetRequestedExecutionLevel(RunState& s, const std::wstring& program);

// The driver's step for "OPENPROGRAM:": logs the level found and turns
// REQUIRESELEVATEDADMIN: on for a program that needs administrator rights.
void CheckOpenProgramLevel(RunState& s);

}  // namespace engine
