#include "ui/wizard.h"

#include "engine/install_driver.h"
#include "session/log.h"

namespace ui {

void ShowWizard(session::Session&) {}

void StartWizardUnattended(session::Session& s) {
    if (s.InstallRunning) return;
    if (s.InstallFolder.empty()) s.InstallFolder = s.ProgramFolder;
    s.InstallRunning = true;
    engine::RunInstallationGuarded(s, 28);
    if (s.InstallRunning) session::FinishLog(s);
}

void ShowPatchDialog(session::Session&) {}

void StartPatchDialogUnattended(session::Session&) {}

}  // namespace ui
