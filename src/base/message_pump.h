// Handing control to pending window events during long steps, so the
// program's windows stay responsive without a second thread.
#pragma once

#include <windows.h>

namespace base {

inline void PumpPendingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace base
