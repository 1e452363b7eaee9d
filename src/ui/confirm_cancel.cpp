#include "ui/dialogs.h"
#include "ui/notice.h"

namespace ui {

bool ConfirmCancel(ui::WindowedRun& s) {
    using definition::LangString;
    std::wstring question = s.LangText(LangString::CancelQuestion);
    // A language file of the package's own may leave the question out.
    if (question.empty()) question = s.LangText(LangString::CancelInstall) + L"?";
    // Yes and No with No at the right, the first button, and Enter on it.
    return MsgBoxCustom(s, question, s.LangText(LangString::Question), 4, false, 1) == 6;
}

}  // namespace ui
