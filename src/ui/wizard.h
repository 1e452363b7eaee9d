#pragma once

#include "session/session.h"

namespace ui {

// The interactive wizard.  Its screens come with the wizard work; until then
// an interactive run loads no form.
void ShowWizard(session::Session& s);

// The patch dialog for "Patch" packages; it ends the run (passive and silent
// runs apply the patch without it: session/unattended_run.h).
void ShowPatchDialog(session::Session& s);

}  // namespace ui
