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

// Step 2: an upgrade-capable package becomes an upgrade ("Patch") when an
// installed version was found.
void ResolveInstallType(Session& s) {
    if (s.InstallType == L"ApplicationWithUpgradeSupport") {
        s.InstallType = s.FoundProduct.empty() ? L"Application" : L"Patch";
    } else if (s.InstallType == L"UpgradeOnly") {
        if (!s.FoundProduct.empty()) {
            s.InstallType = L"Patch";
            return;
        }
        Abort(s, s.LangText(definition::LangString::NoPreviousInstallToUpgrade),
              L"Error: No previous installation could be found to upgrade. This installation is "
              L"an upgrade for prior versions and no such version could be found.",
              base::kExitNothingToUpgrade);
    }
}

bool IsWizardType(const std::wstring& guiType) {
    return guiType == L"WIZARD1" || guiType == L"WIZARD2" || guiType == L"WIZARD3";
}

}  // namespace

void Dispatch(Session& s) {
    s.choices = engine::DefaultChoices(s);
    if (s.InstallType == L"Patch") {
        if (s.RunMode == 0) ui::ShowPatchDialog(s);
        else StartPatchUnattended(s);
        return;
    }
    ResolveInstallType(s);
    if (definition::IsDiagnosticRun(s.CommandLine)) {
        RunDiagnosticLog(s);
        ExitSetup(s);
    }
    if (s.RunMode == 0) {
        if (IsWizardType(s.GuiType)) {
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
