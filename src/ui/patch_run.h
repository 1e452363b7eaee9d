// Applying a patch package: whether there is anything to patch, and the
// run itself with its notice, its waits and its end.  The patch dialog's
// Next and the unattended start (passive and silent runs, which build no
// dialog) share them.
#pragma once

#include <windows.h>

#include "session/session.h"

namespace ui {

enum class PatchReadiness { Ready, AlreadyInstalled, NothingToPatch };

PatchReadiness CheckPatchReadiness(session::Session& s);

// Applies the patch into the found installation's folder and ends the run.
// `dialog` (null when there is none) is hidden while the notice shows.
[[noreturn]] void ApplyPatch(session::Session& s, HWND dialog);

}  // namespace ui
