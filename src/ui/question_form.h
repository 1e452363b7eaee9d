// The program's yes/no questions (CreateDir, frmCloseProcess): a form titled
// "Question" with the question sign, a Yes and a No button.  Closing it is
// answering No.
#pragma once

#include "controls/form.h"
#include "controls/pixels.h"
#include "ui/form_support.h"

namespace ui {

class QuestionForm : public controls::Form {
public:
    bool AnsweredYes() const { return yes_; }

protected:
    enum : int { kPicture = 100, kYes, kNo, kFirstOwnControl };

    // Makes the form, its sign and its two buttons (captions in the
    // program's language); the derived form adds its texts.
    QuestionForm(ui::WindowedRun& s, int widthTwips, int heightTwips, HWND owner,
                 const controls::TwipsRect& yes, const controls::TwipsRect& no);

private:
    void OnCommand(int id, int notification) override;
    void OnCloseRequest() override;

    controls::Pixels sign_;
    bool yes_ = false;
};

}  // namespace ui
