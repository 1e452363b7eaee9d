/*
 * Runs the patch dialog as a modeless window. Load builds a title, a description heading, info and
 * instruction labels, Cancel and Next, then asks the engine whether the patch applies. When it
 * does not, only Cancel is left beside the reason; otherwise the patch text is filled in. Next
 * applies the patch unless an installation is running, and Cancel or the close box discards the
 * log and ends the run. ShowPatchDialog pumps events until the window is gone, then ends with the
 * current exit code.
 */
#include "ui/patch_dialog.h"

#include "base/exit_codes.h"
#include "base/text.h"
#include "engine/log.h"
#include "engine/patch_run.h"
#include "ui/patch_run.h"
#include "ui/wizard.h"

namespace ui {

namespace {

using definition::LangString;

enum : int { kTitle = 100, kDescriptionTitle, kInfo, kInstructions, kCancel, kNext };

constexpr COLORREF kDarkBlue = 12582912;
// ShowOnlyCancel reuses Next's place, moving Cancel to the right.
constexpr controls::TwipsRect kNextPlace{6240, 3360, 1695, 495};

}  // namespace

PatchDialog::PatchDialog(ui::WindowedRun& s) : Form(s.events, s.Instance), s_(s), fonts_(s, *this) {}

void PatchDialog::SetPatchCaptions() {
    // The wizard run mode uses the smaller sizes. Every other mode uses 12.
    const bool mode0 = s_.RunMode == definition::RunMode::Wizard;
    fonts_.Apply(Control(kTitle), 16, true);
    fonts_.Apply(Control(kDescriptionTitle), mode0 ? 10 : 12, true, true);
    fonts_.Apply(Control(kInfo), mode0 ? 10 : 12);
    fonts_.Apply(Control(kInstructions), 12);
    fonts_.Apply(Control(kCancel), mode0 ? 11 : 12, true);
    fonts_.Apply(Control(kNext), mode0 ? 11 : 12, true);
    SetCaption(Control(kDescriptionTitle), s_.LangText(LangString::Description));
    SetCaption(Control(kCancel), s_.LangText(LangString::Cancel));
    SetCaption(Control(kNext), s_.LangText(LangString::Next) + L" >");
    GiveAccessKeys({{kNext, L'N'}, {kCancel, L'C'}});
}

void PatchDialog::ShowOnlyCancel(const std::wstring& title) {
    // The heading is set again without the underline SetPatchCaptions gave it.
    fonts_.Apply(Control(kDescriptionTitle), s_.RunMode == definition::RunMode::Wizard ? 10 : 12, true, false);
    SetCaption(Control(kDescriptionTitle), title);
    Show(kDescriptionTitle, true);
    for (int id : {kInfo, kInstructions, kNext}) Show(id, false);
    // Cancel becomes the default and focused button, so Enter cancels.
    MoveLeft(kCancel, kNextPlace.left);
    SetDefaultButton(kCancel);
    Focus(kCancel);
}

void PatchDialog::Load() {
    controls::FormOptions options;
    options.kind = controls::FormKind::Window;
    // The suffix is always appended here, unlike ProductLabel, which checks DisplayVersion.
    options.caption = s_.ProgramName + s_.VersionSuffix;
    options.outerWidthTwips = 8115;
    options.outerHeightTwips = 3975;
    options.inTaskbar = true;
    options.icon = ProgramIcon(s_);
    CreateForm(options);
    SetCaption(hwnd(), options.caption);
    AddLabel(kTitle, {120, 120, 7935, 495});
    AddLabel(kDescriptionTitle, {120, 720, 7212, 372});
    AddLabel(kInfo, {120, 1080, 7815, 1455});
    AddLabel(kInstructions, {120, 2520, 7695, 855});
    AddButton(kCancel, {4320, 3360, 1695, 495});
    AddButton(kNext, kNextPlace);
    SetColours(kTitle, kDarkBlue, controls::kDefaultColour);
    SetColours(kInstructions, kDarkBlue, controls::kDefaultColour);
    SetPatchCaptions();
    SetCaption(Control(kTitle), options.caption);
    SetDefaultButton(kNext);
    Focus(kNext);
    CentreOnScreen();

    // When the patch is not ready, Load returns with Next hidden, so PressNext cannot be reached
    // by its button.
    switch (engine::CheckPatchReadiness(s_)) {
    case engine::PatchReadiness::AlreadyInstalled:
        ShowOnlyCancel(s_.LangText(LangString::PatchAlreadyInstalled));
        return;
    case engine::PatchReadiness::NothingToPatch:
        ShowOnlyCancel(s_.LangText(LangString::NothingToPatch));
        return;
    case engine::PatchReadiness::Ready:
        break;
    }
    // An empty uninstaller name picks the not-removable text.
    const std::wstring removable = s_.LangText(s_.UninstallerExeName.empty() ? LangString::PatchNotRemovable
                                                                             : LangString::PatchRemovableLater);
    const std::wstring instructions =
        removable + L" " + s_.FillLangText(LangString::ClickNextToPatch, s_.FoundProduct, L"");
    // With patch info, info shows it and the instructions go below it. With none, the instructions
    // move up into info and the heading is hidden.
    if (!base::Trim(s_.PatchInfo).empty()) {
        Show(kDescriptionTitle, true);
        SetCaption(Control(kInfo), s_.PatchInfo);
        SetCaption(Control(kInstructions), instructions);
    } else {
        Show(kDescriptionTitle, false);
        SetCaption(Control(kInfo), instructions);
        SetCaption(Control(kInstructions), L"");
    }
    WrapLabel(kInfo);
    WrapLabel(kInstructions);
}

void PatchDialog::PressNext() {
    // This guard stops a second patch run from starting while one is going.
    if (s_.InstallRunning) return;
    ApplyPatch(s_, hwnd());
}

void PatchDialog::OnCommand(int id, int notification) {
    if (notification != BN_CLICKED) return;
    if (id == kNext) PressNext();
    else if (id == kCancel) OnCloseRequest();
}

bool PatchDialog::OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (message != controls::kKeyPreviewMessage) return false;
    // lp 1 means Alt is held. The result is 1 when AnswerHiddenKey took the key and 0 otherwise.
    result = AnswerHiddenKey(s_, hwnd(), wp, lp == 1) ? 1 : 0;
    return true;
}

void PatchDialog::OnCloseRequest() {
    // Closing is ignored while an installation runs.
    if (s_.InstallRunning) return;
    engine::DiscardLog(s_);
    // Success becomes cancelled, while any other code already set is kept.
    if (s_.ExitCode == base::kExitSuccess) s_.ExitCode = base::kExitCancelled;
    s_.notices.End(s_.ExitCode);
}

void ShowPatchDialog(ui::WindowedRun& s) {
    PatchDialog dialog(s);
    dialog.Load();
    dialog.ShowModeless();
    ::SetForegroundWindow(dialog.hwnd());
    // The loop stops once the window is destroyed. End then uses whatever exit code the patch run
    // or the cancel left.
    s.events.RunUntil([&dialog] { return !::IsWindow(dialog.hwnd()); });
    s.notices.End(s.ExitCode);
}

}  // namespace ui
