#pragma once

#include "session/session.h"

namespace ui {

// The interactive wizard.  Its screens come with the wizard work; until then
// an interactive run loads no form.
void ShowWizard(session::Session& s);

// Passive and silent runs: the wizard is loaded unseen and its Next button
// pressed, which runs the installation.
void StartWizardUnattended(session::Session& s);

// The patch dialog for "Patch" packages, shown or started unattended (its
// Next pressed once); both end the run.
void ShowPatchDialog(session::Session& s);
void StartPatchDialogUnattended(session::Session& s);

}  // namespace ui
