// CreateDir: asks whether a folder that does not exist may be made.
#include "controls/form.h"
#include "controls/picture.h"
#include "ui/dialogs.h"
#include "ui/form_support.h"

namespace ui {

namespace {

enum : int { kPicture = 100, kLabel, kYes, kNo };

class CreateDir final : public controls::Form {
public:
    CreateDir(session::Session& s, HWND owner) : Form(s.events, s.Instance), s_(s), fonts_(s) {
        controls::FormOptions options;
        options.caption = s.LangText(definition::LangString::Question);
        options.outerWidthTwips = 4485;
        options.outerHeightTwips = 2085;
        options.owner = owner;
        options.icon = ProgramIcon(s);
        CreateForm(options);
        SetCaption(hwnd(), options.caption);
        sign_ = SignPicture(s, Sign::Question);
        AddPainted(kPicture, {120, 180, 720, 720}, false, [this](HDC dc, const RECT& rc, UINT) {
            ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
            controls::DrawPixels(dc, sign_, rc);
        });
        AddLabel(kLabel, {960, 120, 3375, 1095});
        // Yes first: it is the answer the dialog expects.
        AddButton(kYes, {2880, 1440, 1335, 495});
        AddButton(kNo, {1320, 1440, 1335, 495});
        SetCaption(Control(kLabel), s.LangText(definition::LangString::CreateMissingFolder));
        SetCaption(Control(kYes), s.LangText(definition::LangString::Yes));
        SetCaption(Control(kNo), s.LangText(definition::LangString::No));
        // Designed in 9.75 points; the larger font modes use 12.
        const int size = s.language.FontMode() == 0 ? 10 : 12;
        for (int id : {kLabel, kYes, kNo}) fonts_.Apply(Control(id), size);
        // A longer translation makes the dialog taller instead of cutting
        // the question off.
        const int labelHeight = FitLabelHeight(kLabel);
        if (labelHeight > 1095) {
            const int grow = labelHeight - 1095;
            MoveTop(kYes, 1440 + grow);
            MoveTop(kNo, 1440 + grow);
            SetOuterSizeTwips(4485, 2085 + grow);
        }
        SetDefaultButton(kYes);
        CentreOnOwner();
    }

    bool Create = false;

private:
    void OnCommand(int id, int notification) override {
        if (notification != BN_CLICKED || (id != kYes && id != kNo)) return;
        Create = id == kYes;
        Hide();
    }
    void OnCloseRequest() override {
        Create = false;
        Hide();
    }

    session::Session& s_;
    LanguageFonts fonts_;
    controls::Pixels sign_;
};

}  // namespace

bool AskCreateFolder(session::Session& s, HWND owner) {
    CreateDir dialog(s, owner);
    dialog.ShowModal(owner);
    return dialog.Create;
}

}  // namespace ui
