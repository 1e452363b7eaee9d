#include "controls/event_loop.h"

#include "controls/form.h"

namespace controls {

void EventLoop::Capture(std::exception_ptr error) {
    if (!pending_) pending_ = std::move(error);
    // Wakes a loop that waits in GetMessage.
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

void EventLoop::RethrowPending() {
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

void EventLoop::Handle(MSG& msg) {
    // Tab, Enter and the arrow keys move between a form's controls as in
    // any dialog box.
    HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && Form::IsForm(root)) {
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            ::SendMessageW(root, kKeyPreviewMessage, msg.wParam, (msg.lParam & (1 << 29)) ? 1 : 0))
            return;
        if (::IsDialogMessageW(root, &msg)) return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void EventLoop::Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the loop that asked for it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        Handle(msg);
        RethrowPending();
    }
    RethrowPending();
}

void EventLoop::RunUntil(const std::function<bool()>& done) {
    RethrowPending();
    MSG msg;
    while (!done()) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        Handle(msg);
        RethrowPending();
    }
}

void EventLoop::Wait(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        Pump();
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= milliseconds) break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

}  // namespace controls
