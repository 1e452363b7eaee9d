/*
 * Shows the patch being applied to a watching user. In wizard mode a disclaimer may come first.
 * The dialog is then hidden and a notice stays open while the engine applies the patch and for a
 * minimum time after, before the engine ends the run.
 */
#include "ui/patch_run.h"

#include <memory>

#include "base/file_system.h"
#include "base/text.h"
#include "engine/patch_run.h"
#include "ui/dialogs.h"
#include "ui/install_msg.h"

namespace ui {

void ApplyPatch(ui::WindowedRun& s, HWND dialog) {
    s.InstallRunning = true;
    const std::wstring& file = s.items.DisclaimerFile;
    if (file.empty() && !s.items.DisclaimerText.empty()) {
        if (s.RunMode == definition::RunMode::Wizard) ShowDisclaimer(s, false, L"");
    } else if (!file.empty()) {
        // A disclaimer name that starts with a backslash is appended to the setup folder as it
        // stands; any other name is joined to it.
        const std::wstring path = file.front() == L'\\' ? s.SetupFolder + file : base::JoinPath(s.SetupFolder, file);
        if (base::FileExistsPlain(path) && s.RunMode == definition::RunMode::Wizard) ShowDisclaimer(s, true, path);
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (dialog != nullptr) ::ShowWindow(dialog, SW_HIDE);
    auto notice = std::make_unique<InstallMsg>(s);
    notice->Open();
    s.events.Pump();
    const DWORD took = engine::RunPatchInstall(s);
    // Short runs keep the notice up longer while animation is available: a value of 1200 waits
    // 4000, one of 2000 waits 3000, and 3000 or more waits not at all.
    if (took < 3000 && s.NoAnimation == 0 && !s.AnimationUnavailable) s.waits->Wait(took < 1500 ? 4000 : 3000);
    notice.reset();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    engine::EndPatchRun(s);
}

}  // namespace ui
