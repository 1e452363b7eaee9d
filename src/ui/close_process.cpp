// frmCloseProcess: asks to close programs that conflict with the
// installation.
#include "ui/dialogs.h"
#include "ui/question_form.h"

namespace ui {

namespace {

class CloseProcess final : public QuestionForm {
public:
    // The dialog is 7950 by 4860 twips and owned by the active form.
    CloseProcess(ui::WindowedRun& s, const std::wstring& list)
        : QuestionForm(s, 7950, 4860, ActiveFormWindow(), {6120, 4200, 1575, 495}, {4320, 4200, 1575, 495}),
          fonts_(s, *this) {
        using definition::LangString;
        AddLabel(kLabel1, {1080, 120, 6780, 855});
        Add(L"Edit", WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL,
            WS_EX_CLIENTEDGE, kList, {240, 1080, 7455, 1095});
        AddLabel(kLabel2, {240, 2400, 7500, 1335});
        AddLabel(kLabel3, {240, 3600, 7620, 615});
        const std::wstring second = s.LangText(LangString::CloseProgramsAdvice);
        SetCaption(Control(kLabel1), s.LangText(LangString::ConflictingProgramsRunning));
        SetCaption(Control(kList), list);
        SetCaption(Control(kLabel2), second);
        SetCaption(Control(kLabel3), s.LangText(LangString::AllowCloseProgramsQuestion));
        const int mode = s.language.FontMode();
        // The three labels use 11 points in font mode 0 and 12 otherwise; only the first label is
        // bold.
        for (int id : {kLabel1, kLabel2, kLabel3}) fonts_.Apply(Control(id), mode == 0 ? 11 : 12, id == kLabel1);
        fonts_.Apply(Control(kYes), mode == 0 ? 12 : 14, true);
        fonts_.Apply(Control(kNo), mode == 0 ? 12 : 14);
        // The list uses 10, 11 or 12 points for font modes 0, 1 and any other.
        fonts_.Apply(Control(kList), mode == 0 ? 10 : mode == 1 ? 11 : 12);
        for (int id : {kLabel1, kLabel2, kLabel3}) WrapLabel(id);
        // Advice longer than 275 characters in mode 0, or 223 in other modes, moves the question
        // label from 3600 down to 3720 twips.
        if (second.size() > (mode == 0 ? 275u : 223u)) MoveTop(kLabel3, 3720);
        CentreOnScreen();
    }

private:
    enum : int { kLabel1 = kFirstOwnControl, kList, kLabel2, kLabel3 };
    LanguageFonts fonts_;
};

}  // namespace

bool AskClosePrograms(ui::WindowedRun& s, const std::wstring& programList) {
    // Any run other than the wizard gets no dialog and answers true, which allows the programs to
    // be closed.
    if (s.RunMode != definition::RunMode::Wizard) return true;
    CloseProcess dialog(s, programList);
    dialog.ShowModal(ActiveFormWindow());
    return dialog.AnsweredYes();
}

}  // namespace ui
