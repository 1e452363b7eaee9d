/*
 * Shows the welcome splash in its own window and message loop, then continues start-up.
 * RunWelcomeSplash builds a SplashState with caption and font and hands it to the window through
 * the creation parameters; the window procedure paints from it and advances its colour on the fade
 * timer. When the fade is done the hold timer ends the loop with a quit message, and InitialLoad
 * and the dispatch then run outside the window procedure.
 */
#include "session/splash.h"

#include "base/errors.h"
#include "base/handles.h"
#include "controls/form.h"
#include "controls/twips.h"
#include "definition/language_controls.h"
#include "session/abort.h"
#include "session/splash_fade.h"
#include "session/startup.h"

namespace session {

namespace {

constexpr UINT_PTR kFadeTimer = 1;  // Timer1: 100 ms fading steps
constexpr UINT_PTR kHoldTimer = 2;  // Timer2: 1500 ms hold, once
constexpr wchar_t kClassName[] = L"KVXSetupWelcome";

// Lives on RunWelcomeSplash's stack for the whole message loop, so the window's pointer to it
// stays valid while the window is shown.
struct SplashState {
    std::wstring caption;
    SplashColour colour;
    definition::ControlFonts fonts;
    HFONT font = nullptr;
};

// The label was designed in Arial 24 bold; the active language decides the
// face and character set that its text needs.
HFONT SplashLabelFont(Session& s, SplashState& state) {
    LOGFONTW designed{};
    designed.lfWeight = FW_BOLD;
    designed.lfCharSet = DEFAULT_CHARSET;
    const definition::FontRuleSystem system =
        definition::CurrentFontRuleSystem(s.os.OsMajor, s.os.OsMinor);
    return definition::MakeLanguageFont(state.fonts, designed, s.language.FontInfo(),
                                        SplashLabelFontSize(state.caption), false, L"Arial", system);
}

void Paint(HWND hwnd, SplashState& state) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    base::GdiObject brush(::CreateSolidBrush(RGB(state.colour.red, state.colour.green,
                                                 state.colour.blue)));
    ::FillRect(dc, &rc, static_cast<HBRUSH>(brush.get()));
    // The frame: a rectangle of border width 3.
    base::GdiObject pen(::CreatePen(PS_INSIDEFRAME, 3, RGB(0, 0, 0)));
    HGDIOBJ oldPen = ::SelectObject(dc, pen.get());
    // The null brush makes Rectangle draw only the frame, leaving the fill just painted.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 0));
    HGDIOBJ old = ::SelectObject(dc, state.font);
    RECT measure = rc;
    ::DrawTextW(dc, state.caption.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    RECT text = rc;
    text.top = (rc.bottom - height) / 2;
    ::DrawTextW(dc, state.caption.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::EndPaint(hwnd, &ps);
}

LRESULT CALLBACK SplashProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    // Zero until WM_CREATE stores the creation parameter, so messages that arrive before it must
    // not use state.
    auto* state = reinterpret_cast<SplashState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_CREATE:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
                                                     reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so nothing needs erasing first.
        return 1;
    case WM_PAINT:
        if (state) Paint(hwnd, *state);
        return 0;
    case WM_TIMER:
        if (wp == kFadeTimer && state) {
            // FadeStep reports the end once; the fade timer is then swapped for a single hold
            // timer of 1500 ms.
            if (FadeStep(state->colour)) {
                ::KillTimer(hwnd, kFadeTimer);
                ::SetTimer(hwnd, kHoldTimer, 1500, nullptr);
            }
            ::InvalidateRect(hwnd, nullptr, FALSE);
        } else if (wp == kHoldTimer) {
            // The start-up continues outside the window procedure, where its
            // errors and its end of the run can travel freely.
            ::KillTimer(hwnd, kHoldTimer);
            ::PostQuitMessage(0);
        }
        return 0;
    case WM_CLOSE:
        return 0;  // the splash ends by itself
    default:
        return ::DefWindowProcW(hwnd, message, wp, lp);
    }
}

HWND CreateSplashWindow(Session& s, SplashState& state) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SplashProc;
    wc.hInstance = s.Instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIconW(s.Instance, L"APPICO1");
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc);
    // 6375 x 2655 twips as designed, at the screen's real resolution.
    int dpiX = 96, dpiY = 96;
    controls::ScreenDpi(dpiX, dpiY);
    // At 1440 twips to the inch and 96 dpi this is 425 by 177 pixels, centred on the primary
    // screen.
    const int width = controls::TwipsToPixels(6375, dpiX), height = controls::TwipsToPixels(2655, dpiY);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // The tool-window style keeps the splash off the taskbar and topmost keeps it above other
    // windows; &state reaches WM_CREATE as lpCreateParams.
    return ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, s.AppTitle.c_str(),
                             WS_POPUP, x, y, width, height, nullptr, nullptr,
                             s.Instance, &state);
}

}  // namespace

void RunWelcomeSplash(Session& s) {
    SplashState state;
    // The version suffix is added only when WelcomeVersion is set.
    std::wstring name = s.ProgramName + (s.WelcomeVersion ? s.VersionSuffix : L"");
    state.caption = s.FillLangText(definition::LangString::WelcomeTo, L"\r\n" + name, L"");
    state.font = SplashLabelFont(s, state);
    base::Window window(CreateSplashWindow(s, state));
    // Without a window the splash is skipped and start-up continues at once.
    if (window) {
        ::ShowWindow(window.get(), SW_SHOWNORMAL);
        ::UpdateWindow(window.get());
        ::SetTimer(window.get(), kFadeTimer, 100, nullptr);
        MSG msg;
        // Ends when the hold timer posts WM_QUIT, or when GetMessageW fails and returns -1.
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::ShowWindow(window.get(), SW_HIDE);
    }
    try {
        InitialLoad(s);
        Dispatch(s);
    } catch (const base::RuntimeError& e) {
        // A runtime error from InitialLoad or the dispatch ends the run here with the serious
        // start-up error and that error's number.
        AbortSeriousStartupError(s, e.number());
    }
}

}  // namespace session
