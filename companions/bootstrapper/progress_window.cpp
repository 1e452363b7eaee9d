/*
 * Draws a centred, captioned window with a fixed line of text and a bar filled in thousandths of
 * the work done. The window's user data points back at the ProgressWindow, so the static Procedure
 * can find the object and let it paint. Show records the new fraction, invalidates only when it
 * changes, and pumps every waiting message itself, because the caller runs no message loop while
 * it checks and unpacks. Destroying the object destroys the window.
 */
#include "progress_window.h"

namespace bundle {

namespace {

constexpr wchar_t kClassName[] = L"KVXBootstrapProgress";
constexpr int kWidth = 380, kHeight = 120;

}  // namespace

ProgressWindow::ProgressWindow(const std::wstring& title) : api_(WindowFunctions()) {
    // Without the window functions no window is made: window_ stays null, and Show and the
    // destructor do nothing.
    if (!api_) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = api_->LoadCursorW(nullptr, IDC_WAIT);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = api_->LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kClassName;
    api_->RegisterClassW(&wc);
    RECT area{0, 0, kWidth, kHeight};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Grows the 380 by 120 client area to the outer size that the caption and borders need, so the
    // client area stays exactly that size; the outer size is then centred on the primary screen.
    api_->AdjustWindowRectEx(&area, style, FALSE, 0);
    const int w = area.right - area.left, h = area.bottom - area.top;
    window_ = api_->CreateWindowExW(0, kClassName, title.c_str(), style, (api_->GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                    (api_->GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr,
                                    wc.hInstance, nullptr);
    if (window_) {
        // The bootstrapper is a 32-bit program: a pointer fits the window's long.
        api_->SetWindowLongW(window_, GWLP_USERDATA, reinterpret_cast<LONG>(this));
        api_->ShowWindow(window_, SW_SHOWNORMAL);
        api_->UpdateWindow(window_);
    }
}

ProgressWindow::~ProgressWindow() {
    if (window_) api_->DestroyWindow(window_);
}

void ProgressWindow::Show(std::uint64_t done, std::uint64_t total) {
    if (!window_) return;
    // Thousandths of the total: 3 MB done of 20 MB gives 150. A zero total counts as complete.
    const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    // permille_ starts at -1, so the first call always invalidates; after that, frequent calls
    // repaint only when the thousandth changes.
    if (permille != permille_) {
        permille_ = permille;
        api_->InvalidateRect(window_, nullptr, FALSE);
    }
    MSG msg;
    // Drains every waiting message, including the WM_PAINT that the invalidation above raised.
    while (api_->PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        api_->TranslateMessage(&msg);
        api_->DispatchMessageW(&msg);
    }
}

void ProgressWindow::Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = api_->BeginPaint(window, &ps);
    RECT client;
    api_->GetClientRect(window, &client);
    api_->FillRect(dc, &client, api_->GetSysColorBrush(COLOR_BTNFACE));
    api_->SelectObject(dc, api_->GetStockObject(DEFAULT_GUI_FONT));
    api_->SetBkMode(dc, TRANSPARENT);
    RECT text{16, 16, client.right - 16, 48};
    api_->DrawTextW(dc, L"Preparing the setup files...", -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    RECT bar{16, 60, client.right - 16, 84};
    api_->DrawEdge(dc, &bar, BDR_SUNKENOUTER, BF_RECT);
    // Inside the sunken two-pixel edge the bar is cleared to the window colour, then filled from
    // the left up to the fraction done: with a 380-pixel client the inner bar is 344 pixels wide,
    // so 500 thousandths fills 172.
    api_->InflateRect(&bar, -2, -2);
    api_->FillRect(dc, &bar, api_->GetSysColorBrush(COLOR_WINDOW));
    // Before the first Show, permille_ is -1, which is drawn as an empty bar.
    const int shown = permille_ < 0 ? 0 : permille_;
    bar.right = bar.left + (bar.right - bar.left) * shown / 1000;
    api_->FillRect(dc, &bar, api_->GetSysColorBrush(COLOR_HIGHLIGHT));
    api_->EndPaint(window, &ps);
}

LRESULT CALLBACK ProgressWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowApi* api = WindowFunctions();
    // Messages sent during CreateWindowExW arrive before the user data is set, so self can be
    // null; WM_PAINT then goes to the default procedure.
    auto* self = reinterpret_cast<ProgressWindow*>(api->GetWindowLongW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT:
        if (self) {
            self->Paint(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        return 0;  // the unpacking finishes on its own; closing mid-way would leave half a folder
    default:
        break;
    }
    return api->DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace bundle
