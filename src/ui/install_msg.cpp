/*
 * Builds and shows the modeless installing notice: a label with the installing and please-wait
 * text, and an animated picture from the temp folder beneath it unless NoAnimation is set. Open
 * creates, sizes, centres and shows the window, then pumps events so it paints. OnMessage keeps
 * the wait cursor over it.
 */
#include "ui/install_msg.h"

#include "base/text.h"
#include "controls/animation_player.h"

namespace ui {

namespace {
constexpr int kLabel = 100;
constexpr int kPlayer = 101;
}

InstallMsg::InstallMsg(ui::WindowedRun& s) : Form(s.events, s.Instance), s_(s), fonts_(s, *this) {}

void InstallMsg::Open() {
    const std::wstring caption = s_.FillLangText(definition::LangString::InstallingProduct, s_.ProgramName, L"");
    controls::FormOptions options;
    options.kind = controls::FormKind::Window;
    options.caption = caption;
    options.closeBox = false;
    options.inTaskbar = true;
    options.icon = ProgramIcon(s_);
    // Without the animation player the notice is shorter.
    const bool animation = s_.NoAnimation == 0;
    // The taller form leaves room for the player, which sits at top 1080 and is 660 high.
    const int height = animation ? 1800 : 1575;
    options.outerWidthTwips = 6210;
    options.outerHeightTwips = height;
    CreateForm(options);
    SetCaption(hwnd(), caption);
    AddLabel(kLabel, {240, 360, 5730, 300});
    fonts_.Apply(Control(kLabel), 12, true);
    SetCaption(Control(kLabel), caption + L" " + s_.LangText(definition::LangString::PleaseWait));
    const int labelHeight = FitLabelHeight(kLabel);
    // Without animation, the client area grows when the label needs more space. Example: a fitted
    // label of 1200 needs 360 + 1200 + 240 = 1800, which exceeds 1575 less the frame, so the
    // client becomes 1800 high.
    if (!animation && 360 + labelHeight + 240 > height - controls::kClassicFrameHeightTwips)
        SetClientSizeTwips(6210 - controls::kClassicFrameWidthTwips, 360 + labelHeight + 240);
    if (animation) {
        // A picture that cannot be played leaves the notice with its text.
        if (HWND player = Add(controls::AnimationPlayerClass(s_.Instance), WS_VISIBLE, 0, kPlayer, {15, 1080, 6210, 660}))
            controls::PlayAnimation(player, base::JoinPath(s_.TempFolder, L"KVXTEMP.GIF"));
    }
    CentreOnScreen();
    ShowModeless();
    // The events are pumped once so the window paints before Open returns.
    loop().Pump();
}

bool InstallMsg::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
    // Answering TRUE stops the default handling, so the wait cursor set here is not replaced while
    // the pointer is over the notice.
    if (message == WM_SETCURSOR) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
    }
    return false;
}

}  // namespace ui
