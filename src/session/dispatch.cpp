/*
 * Picks which run follows the initial loading: an upgrade, a diagnostic log, the wizard, or an
 * unattended run. DecideInstallKind turns the package's install type into the run's kind, based on
 * whether an installed product was found. Dispatch then branches on that and on the run mode, and
 * ends through ExitSetup when nothing was started.
 */
#include "base/exit_codes.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "session/abort.h"
#include "session/diagnostic_run.h"
#include "session/exit.h"
#include "session/return_error.h"
#include "session/startup.h"
#include "session/unattended_run.h"
#include "ui/wizard.h"

namespace session {

namespace {

// An upgrade-capable package becomes an upgrade ("Patch") when an installed
// version was found; a package that only upgrades ends without one.
void DecideInstallKind(Session& s) {
    using definition::InstallKind;
    // Other install types are taken over unchanged.
    s.run.installKind = s.InstallType;
    if (s.InstallType == InstallKind::ApplicationWithUpgradeSupport) {
        s.run.installKind = s.FoundProduct.empty() ? InstallKind::Application : InstallKind::Patch;
    } else if (s.InstallType == InstallKind::UpgradeOnly) {
        if (!s.FoundProduct.empty()) {
            s.run.installKind = InstallKind::Patch;
            return;
        }
        // An upgrade-only package with nothing installed ends here.
        Abort(s, s.LangText(definition::LangString::NoPreviousInstallToUpgrade),
              L"Error: No previous installation could be found to upgrade. This installation is "
              L"an upgrade for prior versions and no such version could be found.",
              base::kExitNothingToUpgrade);
    }
}

}  // namespace

void Dispatch(Session& s) {
    s.choices = engine::DefaultChoices(s);
    DecideInstallKind(s);
    // Tests the package's own InstallType; run.installKind, set just above, is not consulted here.
    if (s.InstallType == definition::InstallKind::Patch) {
        if (s.RunMode == definition::RunMode::Wizard) ui::ShowPatchDialog(s);
        else StartPatchUnattended(s);
        return;
    }
    if (definition::IsDiagnosticRun(s.CommandLine)) {
        RunDiagnosticLog(s);
        // ExitSetup throws, so a diagnostic run never reaches the wizard below.
        ExitSetup(s);
    }
    if (s.RunMode == definition::RunMode::Wizard) {
        // With GuiType Auto no wizard is shown and FormLoaded stays false, so the run ends at the
        // last line.
        if (s.GuiType != definition::GuiType::Auto) {
            s.FormLoaded = true;
            ui::ShowWizard(s);
        }
    } else {
        s.FormLoaded = true;
        StartUnattended(s);
    }
    if (!s.FormLoaded) ExitSetup(s);
}

}  // namespace session
