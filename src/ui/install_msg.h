// The progress notice (InstallMSG): a small window that says the program is
// being installed, for passive runs and patch packages.
#pragma once

#include "controls/form.h"
#include "ui/windowed_run.h"
#include "ui/form_support.h"

namespace ui {

class InstallMsg final : public controls::Form {
public:
    explicit InstallMsg(ui::WindowedRun& s);
    // Shows the notice (modeless) and lets it paint.
    void Open();

private:
    bool OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

    ui::WindowedRun& s_;
    LanguageFonts fonts_;
};

}  // namespace ui
