#include "ui/install_msg.h"

namespace ui {

namespace {
constexpr int kLabel = 100;
}

InstallMsg::InstallMsg(session::Session& s) : Form(s.events, s.Instance), s_(s), fonts_(s) {}

void InstallMsg::Open() {
    const std::wstring caption = s_.FillLangText(definition::LangString::InstallingProduct, s_.ProgramName, L"");
    controls::FormOptions options;
    options.kind = controls::FormKind::Window;
    options.caption = caption;
    options.closeBox = false;
    options.inTaskbar = true;
    options.icon = ProgramIcon(s_);
    // Without the animation player the notice is shorter.
    options.outerWidthTwips = 6210;
    options.outerHeightTwips = 1575;
    CreateForm(options);
    SetCaption(hwnd(), caption);
    AddLabel(kLabel, {240, 360, 5730, 300});
    fonts_.Apply(Control(kLabel), 12, true);
    SetCaption(Control(kLabel), caption + L" " + s_.LangText(definition::LangString::PleaseWait));
    const int labelHeight = FitLabelHeight(kLabel);
    if (360 + labelHeight + 240 > 1575 - controls::kClassicFrameHeightTwips)
        SetClientSizeTwips(6210 - controls::kClassicFrameWidthTwips, 360 + labelHeight + 240);
    CentreOnScreen();
    ShowModeless();
    loop().Pump();
}

bool InstallMsg::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message == WM_SETCURSOR) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
    }
    return false;
}

}  // namespace ui
