// A patch registers its own removal with the program it patches: the
// patched program's uninstall definition file gains a "<RUNPROGRAMS>" line
// that runs the patch's uninstaller first, so removing the program removes
// the patch too.
#pragma once

#include <string>
#include <vector>

#include "records/patch_removal_line.h"
#include "engine/run_state.h"

namespace engine {

// The patched program's lines with "<uninstaller> <patch definition> /AUTO"
// right after its "<RUNPROGRAMS>" line, or in a new section before the end
// line when it has none.
using records::LinesWithPatchRemoval;

// Rewrites the found uninstall definition file through "untemp.dat" in the
// program folder.  The record and its entry's digest are journal changes,
// so that a rollback of the patch, also the next start's of a killed one,
// puts both back byte for byte.  A failure leaves the record as it was and
// raises the error.
void AddPatchUninstallToTarget(RunState& s);

}  // namespace engine
