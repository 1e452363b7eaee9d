// The registry phase's four passes over the definition's registry
// statements.  Each statement is carried out on its own; its outcome goes to
// the log and, when it changed something the uninstaller must reverse, an
// undo line goes to UninstallRegistryLines.  Nothing here stops the
// installation or shows anything.
#pragma once

#include "engine/run_state.h"

namespace engine {

enum class RegistryPass { DeleteValue, DeleteKey, CreateKey, SetKeyValue };
void ProcessRegistryStatements(RunState& s, RegistryPass pass);

// The view the registry phase starts with: 64-bit for a 64-bit install on
// 64-bit Windows unless the package keeps its registry work in the 32-bit
// view.
bool DefaultRegistryViewIs64(const RunState& s);

}  // namespace engine
