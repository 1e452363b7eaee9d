// Applying a patch package: whether there is anything to patch, the run
// itself and its end.  The patch dialog's button, the passive run (both
// around their notice) and the silent run (around nothing) share them.
#pragma once

#include <windows.h>

#include "engine/run_state.h"

namespace engine {

enum class PatchReadiness { Ready, AlreadyInstalled, NothingToPatch };

PatchReadiness CheckPatchReadiness(RunState& s);

// Applies the patch into the found installation's folder; the milliseconds
// it took, for the notice's minimum display.
DWORD RunPatchInstall(RunState& s);

// The end of a patch run once its notice is gone: the log written out, the
// person told (only the patch dialog's run) or the restart made or
// deferred to exit code 3010, and the run ended.
[[noreturn]] void EndPatchRun(RunState& s);

}  // namespace engine
