// The program's own message box (the notice dialog): the one way a message
// reaches the user.  Answers 1 OK, 2 Cancel, 6 Yes, 7 No.
#pragma once

#include <string>

#include "ui/windowed_run.h"

namespace ui {

// buttons: 0 OK; 1 OK and Cancel; 3 Yes, No and Cancel; 4 Yes and No.
// defaultButton 1 to 3 makes that button the Enter button; any other value
// leaves none.  An empty title is "Notice" in the active language.
int MsgBoxCustom(ui::WindowedRun& s, const std::wstring& message, const std::wstring& title = L"",
                 int buttons = 0, bool swapYesNo = false, int defaultButton = 1);

}  // namespace ui
