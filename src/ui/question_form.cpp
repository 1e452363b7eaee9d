/*
 * Builds the shared yes/no form and records its answer. The constructor creates the window, paints
 * the question sign on a button-face background, and adds both buttons with Yes as the default. A
 * click on either button, or a close request, stores the answer and hides the form, so the caller
 * reads AnsweredYes once the form is hidden.
 */
#include "ui/question_form.h"

#include "controls/picture.h"

namespace ui {

QuestionForm::QuestionForm(ui::WindowedRun& s, int widthTwips, int heightTwips, HWND owner,
                           const controls::TwipsRect& yes, const controls::TwipsRect& no)
    : Form(s.events, s.Instance) {
    using definition::LangString;
    controls::FormOptions options;
    options.caption = s.LangText(LangString::Question);
    options.outerWidthTwips = widthTwips;
    options.outerHeightTwips = heightTwips;
    options.owner = owner;
    options.icon = ProgramIcon(s);
    CreateForm(options);
    SetCaption(hwnd(), options.caption);
    sign_ = SignPicture(s, Sign::Question);
    AddPainted(kPicture, {120, 180, 720, 720}, false, [this](HDC dc, const RECT& rc, UINT) {
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        controls::DrawPixels(dc, sign_, rc);
    });
    AddButton(kYes, yes);
    AddButton(kNo, no);
    SetCaption(Control(kYes), s.LangText(LangString::Yes));
    SetCaption(Control(kNo), s.LangText(LangString::No));
    GiveAccessKeys({{kYes, L'Y'}, {kNo, L'N'}});
    SetDefaultButton(kYes);
}

void QuestionForm::OnCommand(int id, int notification) {
    // Only clicks on the two answer buttons count; every other control and notification leaves the
    // answer and the form as they are.
    if (notification != BN_CLICKED || (id != kYes && id != kNo)) return;
    yes_ = id == kYes;
    Hide();
}

void QuestionForm::OnCloseRequest() {
    yes_ = false;
    Hide();
}

}  // namespace ui
