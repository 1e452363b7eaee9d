#pragma once

#include "session/session.h"

namespace ui {

// The interactive wizard.  Its screens come with the wizard work; until then
// an interactive run loads no form.
void ShowWizard(session::Session& s);

// Passive and silent runs: the installation the wizard's Next starts, run
// without building the wizard (unattended_start.cpp).
void StartWizardUnattended(session::Session& s);

// The patch dialog for "Patch" packages; passive and silent runs apply the
// patch without it.  Both end the run.
void ShowPatchDialog(session::Session& s);
void StartPatchDialogUnattended(session::Session& s);

}  // namespace ui
