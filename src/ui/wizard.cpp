#include "ui/wizard.h"

#include "engine/install_driver.h"

namespace ui {

void ShowWizard(session::Session&) {}

void StartWizardUnattended(session::Session& s) {
    if (s.InstallRunning) return;
    engine::RunInstallation(s);
}

void ShowPatchDialog(session::Session&) {}

void StartPatchDialogUnattended(session::Session&) {}

}  // namespace ui
