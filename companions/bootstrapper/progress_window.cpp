#include "progress_window.h"

namespace bundle {

namespace {

constexpr wchar_t kClassName[] = L"KVXBootstrapProgress";
constexpr int kWidth = 380, kHeight = 120;

}  // namespace

ProgressWindow::ProgressWindow(const std::wstring& title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc);
    RECT area{0, 0, kWidth, kHeight};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    ::AdjustWindowRectEx(&area, style, FALSE, 0);
    const int w = area.right - area.left, h = area.bottom - area.top;
    window_ = ::CreateWindowExW(0, kClassName, title.c_str(), style, (::GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                (::GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, wc.hInstance,
                                nullptr);
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::ShowWindow(window_, SW_SHOWNORMAL);
        ::UpdateWindow(window_);
    }
}

ProgressWindow::~ProgressWindow() {
    if (window_) ::DestroyWindow(window_);
}

void ProgressWindow::Show(std::uint64_t done, std::uint64_t total) {
    if (!window_) return;
    const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    if (permille != permille_) {
        permille_ = permille;
        ::InvalidateRect(window_, nullptr, FALSE);
    }
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void ProgressWindow::Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window, &ps);
    RECT client;
    ::GetClientRect(window, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    RECT text{16, 16, client.right - 16, 48};
    ::DrawTextW(dc, L"Preparing the setup files...", -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    RECT bar{16, 60, client.right - 16, 84};
    ::DrawEdge(dc, &bar, BDR_SUNKENOUTER, BF_RECT);
    ::InflateRect(&bar, -2, -2);
    ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_WINDOW));
    const int shown = permille_ < 0 ? 0 : permille_;
    bar.right = bar.left + (bar.right - bar.left) * shown / 1000;
    ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::EndPaint(window, &ps);
}

LRESULT CALLBACK ProgressWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ProgressWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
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
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace bundle
