// frmCloseProcess: asks to close programs that conflict with the
// installation.
#include "controls/form.h"
#include "controls/picture.h"
#include "ui/dialogs.h"
#include "ui/form_support.h"

namespace ui {

namespace {

enum : int { kPicture = 100, kLabel1, kList, kLabel2, kLabel3, kYes, kNo };

class CloseProcess final : public controls::Form {
public:
    CloseProcess(session::Session& s, const std::wstring& list) : Form(s.events, s.Instance), fonts_(s) {
        using definition::LangString;
        controls::FormOptions options;
        options.caption = s.LangText(LangString::Question);
        options.outerWidthTwips = 7950;
        options.outerHeightTwips = 4860;
        options.owner = ActiveFormWindow();
        options.icon = ProgramIcon(s);
        CreateForm(options);
        SetCaption(hwnd(), options.caption);
        sign_ = SignPicture(s, Sign::Question);
        AddPainted(kPicture, {120, 180, 720, 720}, false, [this](HDC dc, const RECT& rc, UINT) {
            ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
            controls::DrawPixels(dc, sign_, rc);
        });
        AddButton(kYes, {6120, 4200, 1575, 495});
        AddButton(kNo, {4320, 4200, 1575, 495});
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
        SetCaption(Control(kYes), s.LangText(LangString::Yes));
        SetCaption(Control(kNo), s.LangText(LangString::No));
        const int mode = s.language.FontMode();
        for (int id : {kLabel1, kLabel2, kLabel3}) fonts_.Apply(Control(id), mode == 0 ? 11 : 12, id == kLabel1);
        fonts_.Apply(Control(kYes), mode == 0 ? 12 : 14, true);
        fonts_.Apply(Control(kNo), mode == 0 ? 12 : 14);
        fonts_.Apply(Control(kList), mode == 0 ? 10 : mode == 1 ? 11 : 12);
        if (second.size() > (mode == 0 ? 275u : 223u)) MoveTop(kLabel3, 3720);
        SetDefaultButton(kYes);
        CentreOnScreen();
    }

    bool ContinueSelected = false;

private:
    void OnCommand(int id, int notification) override {
        if (notification != BN_CLICKED || (id != kYes && id != kNo)) return;
        ContinueSelected = id == kYes;
        Hide();
    }
    void OnCloseRequest() override {
        ContinueSelected = false;
        Hide();
    }

    LanguageFonts fonts_;
    controls::Pixels sign_;
};

}  // namespace

bool AskClosePrograms(session::Session& s, const std::wstring& programList) {
    if (s.RunMode != 0) return true;
    CloseProcess dialog(s, programList);
    dialog.ShowModal(ActiveFormWindow());
    return dialog.ContinueSelected;
}

}  // namespace ui
