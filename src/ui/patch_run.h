// The patch applied where somebody watches (the patch dialog's button and
// a passive run): the disclaimer, the notice while it runs and its minimum
// display.  A silent run applies it with the engine's steps alone.
#pragma once

#include <windows.h>

#include "ui/windowed_run.h"

namespace ui {

// Applies the patch into the found installation's folder and ends the run.
// `dialog` (null when there is none) is hidden while the notice shows.
[[noreturn]] void ApplyPatch(ui::WindowedRun& s, HWND dialog);

}  // namespace ui
