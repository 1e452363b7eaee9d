// CreateDir: asks whether a folder that does not exist may be made.
#include "ui/dialogs.h"
#include "ui/question_form.h"

namespace ui {

namespace {

class CreateDir final : public QuestionForm {
public:
    // Yes first: it is the answer the dialog expects.
    CreateDir(ui::WindowedRun& s, HWND owner)
        : QuestionForm(s, 4485, 2085, owner, {2880, 1440, 1335, 495}, {1320, 1440, 1335, 495}), fonts_(s, *this) {
        AddLabel(kLabel, {960, 120, 3375, 1095});
        SetCaption(Control(kLabel), s.LangText(definition::LangString::CreateMissingFolder));
        // Designed in 9.75 points; the larger font modes use 12.
        const int size = s.language.FontMode() == 0 ? 10 : 12;
        for (int id : std::initializer_list<int>{kLabel, kYes, kNo}) fonts_.Apply(Control(id), size);
        // A longer translation makes the dialog taller instead of cutting
        // the question off.
        const int labelHeight = FitLabelHeight(kLabel);
        if (labelHeight > 1095) {
            const int grow = labelHeight - 1095;
            MoveTop(kYes, 1440 + grow);
            MoveTop(kNo, 1440 + grow);
            SetOuterSizeTwips(4485, 2085 + grow);
        }
        CentreOnOwner();
    }

private:
    enum : int { kLabel = kFirstOwnControl };
    LanguageFonts fonts_;
};

}  // namespace

bool AskCreateFolder(ui::WindowedRun& s, HWND owner) {
    CreateDir dialog(s, owner);
    dialog.ShowModal(owner);
    return dialog.AnsweredYes();
}

}  // namespace ui
