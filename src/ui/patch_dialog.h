// The patch dialog (Patch1): the whole user interface of a patch package.
// It names the installed product the patch applies to, shows the patch's
// description and applies it into that product's folder.
#pragma once

#include "controls/form.h"
#include "ui/windowed_run.h"
#include "ui/form_support.h"

namespace ui {

class PatchDialog final : public controls::Form {
public:
    explicit PatchDialog(ui::WindowedRun& s);
    // Lays the dialog out and decides its state (ready, already installed,
    // nothing to patch).
    void Load();
    // Next: applies the patch and ends the run.
    void PressNext();

private:
    void SetPatchCaptions();
    void ShowOnlyCancel(const std::wstring& title);
    void OnCommand(int id, int notification) override;
    void OnCloseRequest() override;
    bool OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

    ui::WindowedRun& s_;
    LanguageFonts fonts_;
};

}  // namespace ui
