#pragma once

#include "ui/windowed_run.h"

namespace ui {

// The interactive wizard.  Its screens come with the wizard work; until then
// an interactive run loads no form.
void ShowWizard(ui::WindowedRun& s);

// The patch dialog for "Patch" packages; it ends the run (passive and silent
// runs apply the patch without it: session/unattended_run.h).
void ShowPatchDialog(ui::WindowedRun& s);

}  // namespace ui
