/*
 * Implements MsgBoxCustom with the Notice1 form: a sign picture, the message label, up to three
 * buttons and an optional restart-later check box. InitEverything builds it from the notice_rules
 * decisions, and Layout grows it to fit the wrapped message. Every way of answering (a button, the
 * close box, Esc) ends in Press, which may restart the computer, stores the answer and hides the
 * form. MsgBoxCustom shows the form modally and reads the answer after it closes.
 */
#include "ui/notice.h"

#include "controls/form.h"
#include "controls/picture.h"
#include "prerequisites/restart.h"
#include "ui/form_support.h"
#include "ui/notice_rules.h"

namespace ui {

namespace {

enum : int { kLabel = 100, kPicture, kButton1, kButton2, kButton3, kNotReboot };
constexpr int kButtonIds[3] = {kButton1, kButton2, kButton3};
// Index 0 is the rightmost button at 6000, with the next two further left. The index matches the
// slot order from NoticeButtons.
constexpr int kButtonLefts[3] = {6000, 4200, 2400};

class Notice1 final : public controls::Form {
public:
    explicit Notice1(ui::WindowedRun& s) : Form(s.events, s.Instance), s_(s), fonts_(s, *this) {}

    // This stays 0 until Press stores an answer.
    int ReturnedMsgBoxResult = 0;

    void InitEverything(const std::wstring& message, int buttons, bool swapYesNo, int defaultButton,
                        const std::wstring& title) {
        controls::FormOptions options;
        options.caption = title.empty() ? s_.LangText(definition::LangString::Notice) : title;
        options.outerWidthTwips = 7860;
        options.outerHeightTwips = 2400;
        options.owner = ActiveFormWindow();
        options.icon = ProgramIcon(s_);
        CreateForm(options);
        SetCaption(hwnd(), options.caption);
        // Button sets 3 and 4 get the question sign, and all others get the information sign.
        sign_ = SignPicture(s_, NoticeAsksQuestion(buttons) ? Sign::Question : Sign::Information);
        question_ = NoticeAsksQuestion(buttons);
        AddPainted(kPicture, {120, 240, 720, 720}, false,
                   [this](HDC dc, const RECT& rc, UINT) { PaintSign(dc, rc); });
        AddLabel(kLabel, {960, 240, 6735, 255}, 0);
        buttons_ = NoticeButtons(buttons, swapYesNo);
        // The rightmost button comes first in the tab order and in the
        // window list.
        for (int i = 0; i < 3; ++i) {
            AddButton(kButtonIds[i], {kButtonLefts[i], 1572, 1695, 495});
            // A slot whose role is None stays hidden.
            Show(kButtonIds[i], buttons_[i].role != ButtonRole::None);
            if (buttons_[i].role != ButtonRole::None)
                SetCaption(Control(kButtonIds[i]), s_.LangText(buttons_[i].caption));
        }
        GiveAccessKeys({{kButtonIds[0], HintOf(buttons_[0].role)}, {kButtonIds[1], HintOf(buttons_[1].role)},
                        {kButtonIds[2], HintOf(buttons_[2].role)}});
        // The check box sits at the left, on the buttons' row.
        AddCheckBox(kNotReboot, {120, 1572, 2895, 735});
        if (s_.RestartOffer) SetCaption(Control(kNotReboot), s_.LangText(definition::LangString::RestartLater));
        Show(kNotReboot, s_.RestartOffer);

        const int mode = s_.language.FontMode();
        const int labelSize = mode == 0 ? 11 : 12;
        // The label gets 11 points in mode 0 and 12 otherwise. The check box gets 12 only in mode
        // 2 and 10 otherwise.
        const int checkSize = mode == 2 ? 12 : 10;
        fonts_.Apply(Control(kLabel), labelSize);
        for (int i = 0; i < 3; ++i)
            fonts_.Apply(Control(kButtonIds[i]), labelSize, buttons == 0 && i == 0);
        fonts_.Apply(Control(kNotReboot), checkSize);
        // Example: defaultButton 2 makes kButton2 the Enter button. 0 or 4 gives 0, so no button
        // is the default.
        SetDefaultButton(defaultButton >= 1 && defaultButton <= 3 ? kButtonIds[defaultButton - 1] : 0);

        SetText(kLabel, message);
        Layout();
    }

private:
    void Layout() {
        const int labelHeight = FitLabelHeight(kLabel);
        // Example: a label 255 high gives 240 + 255 + 500 = 995, which is raised to 1452. The
        // buttons then sit at 1572 and the form is 1572 + 495 + 600 = 2667 high.
        const int content = NoticeContentHeight(240, labelHeight);
        for (int id : kButtonIds) MoveTop(id, content + 120);
        MoveTop(kNotReboot, content + 120);
        SetOuterSizeTwips(7860, content + 120 + 495 + 600);
        CentreOnScreen();
    }

    void PaintSign(HDC dc, const RECT& rc) {
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        if (!sign_.empty()) {
            // The picture is drawn in a square of the shorter side, from the top-left corner.
            const int side = std::min(rc.right - rc.left, rc.bottom - rc.top);
            const RECT square{rc.left, rc.top, rc.left + side, rc.top + side};
            controls::DrawPixels(dc, sign_, square);
        } else {
            ::DrawIconEx(dc, rc.left, rc.top, ::LoadIconW(nullptr, question_ ? IDI_QUESTION : IDI_INFORMATION), 0, 0, 0,
                         nullptr, DI_NORMAL);
        }
    }

    void Press(int index) {
        // OK restarts the computer when the check box is shown and left unchecked. A ticked box
        // means restart later.
        if (buttons_[index].role == ButtonRole::Ok && Visible(kNotReboot) && !Checked(kNotReboot))
            prerequisites::RestartComputer(s_.os);
        ReturnedMsgBoxResult = AnswerOf(buttons_[index].role);
        Hide();
    }

    void OnCommand(int id, int notification) override {
        if (notification != BN_CLICKED) return;
        for (int i = 0; i < 3; ++i)
            if (id == kButtonIds[i]) Press(i);
    }

    void OnCloseRequest() override {
        const int button = CloseBoxButton(buttons_);
        // When CloseBoxButton returns 0, the close request is ignored.
        if (button > 0) Press(button - 1);
    }

    // Esc answers as the close box does; a question of Yes and No, which
    // the close box leaves open, gets its No.
    void OnEscape() override {
        // A Yes and No set has no Cancel, so the close box gives 0 and Esc presses No instead.
        if (CloseBoxButton(buttons_) > 0) return OnCloseRequest();
        for (int i = 0; i < 3; ++i)
            if (buttons_[i].role == ButtonRole::No) Press(i);
    }

    static wchar_t HintOf(ButtonRole role) {
        switch (role) {
        case ButtonRole::Yes: return L'Y';
        case ButtonRole::No: return L'N';
        case ButtonRole::Cancel: return L'C';
        // OK and empty slots get 'O'.
        default: return L'O';
        }
    }

    ui::WindowedRun& s_;
    LanguageFonts fonts_;
    controls::Pixels sign_;
    bool question_ = false;
    std::array<NoticeButton, 3> buttons_{};
};

}  // namespace

int MsgBoxCustom(ui::WindowedRun& s, const std::wstring& message, const std::wstring& title, int buttons,
                 bool swapYesNo, int defaultButton) {
    int answer = 0;
    {
        Notice1 notice(s);
        notice.InitEverything(message, buttons, swapYesNo, defaultButton, title);
        notice.ShowModal(ActiveFormWindow());
        answer = notice.ReturnedMsgBoxResult;
    }
    s.events.Pump();
    return answer;
}

}  // namespace ui
