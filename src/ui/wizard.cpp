#include "ui/wizard.h"

#include "ui/wizard_form.h"

namespace ui {

void ShowWizard(ui::WindowedRun& s) {
    Wizard wizard(s);
    wizard.Load();
    wizard.ShowModeless();
    ::SetForegroundWindow(wizard.hwnd());
    // The run ends through ExitSetup from one of the wizard's buttons.
    s.events.RunUntil([&wizard] { return !::IsWindow(wizard.hwnd()); });
    s.notices.End(s.ExitCode);
}

}  // namespace ui
