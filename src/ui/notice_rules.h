// The notice dialog's decisions, apart from its window: which button says
// what, what the close box means, and how tall the dialog grows.
#pragma once

#include <array>

#include "definition/language_strings.h"

namespace ui {

// Answers, as the system's message box gives them.
inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7;

enum class ButtonRole { None, Ok, Cancel, Yes, No };

struct NoticeButton {
    ButtonRole role = ButtonRole::None;
    definition::LangString caption = definition::LangString::Ok;
};

// cmdBtn1 (rightmost), cmdBtn2, cmdBtn3 for the button set 0 (OK), 1 (OK,
// Cancel), 3 (Yes, No, Cancel) or 4 (Yes, No).
std::array<NoticeButton, 3> NoticeButtons(int buttons, bool swapYesNo);
bool NoticeAsksQuestion(int buttons);
int AnswerOf(ButtonRole role);
// Which button the close box presses: 0 none (the request is ignored),
// else 1 to 3.
int CloseBoxButton(const std::array<NoticeButton, 3>& buttons);

// The label's bottom plus a margin, never less than the picture needs.
int NoticeContentHeight(int labelTop, int labelHeight);

}  // namespace ui
