/*
 * Makes the notice dialog's decisions without a window: each slot's role and caption, the answer
 * each role returns, the slot the close box presses, and the content height.
 */
#include "ui/notice_rules.h"

namespace ui {

using definition::LangString;

std::array<NoticeButton, 3> NoticeButtons(int buttons, bool swapYesNo) {
    std::array<NoticeButton, 3> result{};
    // Any set other than 1, 3 or 4, such as 2, falls to OK only.
    switch (buttons) {
    case 1:
        result[0] = {ButtonRole::Ok, LangString::Ok};
        result[1] = {ButtonRole::Cancel, LangString::Cancel};
        break;
    case 3:
    case 4: {
        const NoticeButton yes{ButtonRole::Yes, LangString::Yes};
        const NoticeButton no{ButtonRole::No, LangString::No};
        // Without swapping, No is rightmost and Yes is to its left. swapYesNo puts Yes rightmost.
        result[0] = swapYesNo ? yes : no;
        result[1] = swapYesNo ? no : yes;
        if (buttons == 3) result[2] = {ButtonRole::Cancel, LangString::Cancel};
        break;
    }
    default:
        result[0] = {ButtonRole::Ok, LangString::Ok};
        break;
    }
    return result;
}

bool NoticeAsksQuestion(int buttons) { return buttons == 3 || buttons == 4; }

int AnswerOf(ButtonRole role) {
    switch (role) {
    case ButtonRole::Ok: return kAnswerOk;
    case ButtonRole::Cancel: return kAnswerCancel;
    case ButtonRole::Yes: return kAnswerYes;
    case ButtonRole::No: return kAnswerNo;
    default: return 0;
    }
}

int CloseBoxButton(const std::array<NoticeButton, 3>& buttons) {
    const bool second = buttons[1].role != ButtonRole::None;
    const bool third = buttons[2].role != ButtonRole::None;
    // OK only gives 1, OK and Cancel gives 2, Yes, No and Cancel gives 3, and Yes and No gives 0.
    if (!second && !third) return 1;
    if (second && buttons[1].role == ButtonRole::Cancel) return 2;
    if (third && buttons[2].role == ButtonRole::Cancel) return 3;
    return 0;
}

int NoticeContentHeight(int labelTop, int labelHeight) {
    const int height = labelTop + labelHeight + 500;
    // The 1452 floor keeps the buttons below the sign picture even for a one-line message.
    return height < 1452 ? 1452 : height;
}

}  // namespace ui
