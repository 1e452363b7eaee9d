#include "controls/event_loop.h"

#include <utility>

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

namespace {

// The message that IsDialogMessage is handling now: when it hands that
// message on to a control that takes its keys to the form, the control
// must not bring it back.  A click inside may run another loop (the folder
// dialog), whose own messages are new ones.
const MSG* inDialogManager = nullptr;

bool SameMessage(const MSG* a, const MSG& b) {
    return a && a->hwnd == b.hwnd && a->message == b.message && a->wParam == b.wParam && a->lParam == b.lParam;
}

}  // namespace

bool EventLoop::PreTranslate(MSG& msg) {
    if (SameMessage(inDialogManager, msg)) return false;
    // Tab, Enter and the arrow keys move between a form's controls as in
    // any dialog box.
    HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (!root || !Form::IsForm(root)) return false;
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
        ::SendMessageW(root, kKeyPreviewMessage, msg.wParam, (msg.lParam & (1 << 29)) ? 1 : 0))
        return true;
    if (PressFocusedButton(root, msg)) return true;
    const MSG* outer = std::exchange(inDialogManager, &msg);
    const bool used = ::IsDialogMessageW(root, &msg) != FALSE;
    inDialogManager = outer;
    return used;
}

bool EventLoop::Translating(const MSG& msg) { return SameMessage(inDialogManager, msg); }

void EventLoop::Handle(MSG& msg) {
    if (PreTranslate(msg)) return;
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

namespace controls {

namespace {

constexpr wchar_t kOldProcProperty[] = L"KVXSetupKeysOldProc";

bool IsDialogKey(WPARAM key) { return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE; }

LRESULT CALLBACK KeysToFormProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    auto old = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kOldProcProperty));
    const bool dialogKey = IsDialogKey(wp);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSCHAR: {
        // Only the keys the dialog manager acts on: it would translate any
        // other key a second time, and its character would arrive twice.
        // From the program's own loop the message was looked at already
        // (PreTranslate knows it and declines).
        if (message == WM_KEYDOWN && !dialogKey) break;
        MSG msg{hwnd, message, wp, lp, static_cast<DWORD>(::GetMessageTime()), {}};
        if (EventLoop::PreTranslate(msg)) return 0;
        break;
    }
    case WM_GETDLGCODE: {
        // Asked by the system dialog's manager: the key is wanted, so it
        // arrives here as WM_KEYDOWN and goes on to the form's manager.
        const auto* asked = reinterpret_cast<const MSG*>(lp);
        const LRESULT code = ::CallWindowProcW(old, hwnd, message, wp, lp);
        if (asked && asked->message == WM_KEYDOWN && IsDialogKey(asked->wParam) && !EventLoop::Translating(*asked))
            return code | DLGC_WANTMESSAGE;
        return code;
    }
    case WM_CHAR:
        // The character the other loop made of Tab, Enter or Esc, which
        // the form has acted on already.
        if (wp == L'\t' || wp == L'\r' || wp == 0x1B) return 0;
        break;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        ::RemovePropW(hwnd, kOldProcProperty);
        break;
    default:
        break;
    }
    return ::CallWindowProcW(old, hwnd, message, wp, lp);
}

}  // namespace

void HandKeysToForm(HWND control) {
    if (!control || ::GetPropW(control, kOldProcProperty)) return;
    ::SetPropW(control, kOldProcProperty, reinterpret_cast<HANDLE>(::GetWindowLongPtrW(control, GWLP_WNDPROC)));
    ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeysToFormProc));
}

}  // namespace controls
