/*
 * Builds the program's forms, either as a plain window class or as an empty dialog template, and
 * lays out their controls in twips that are converted to pixels at the form's current resolution.
 * Both window procedures bind the Form to its window on their first message and pass every later
 * message to Dispatch. Dispatch offers it to OnMessage first, then handles commands, colours,
 * owner drawing, activation and resolution changes. An exception thrown there is handed to the
 * EventLoop and not let through Windows' frames. Colours, painters and wrapped labels are kept in
 * maps keyed by control id, so CreateForm must run before any control is added or looked up.
 * ShowModal disables the owner and runs the loop until Hide or destruction makes the form
 * invisible.
 */
#include "controls/form.h"

#include <algorithm>

#include <commctrl.h>

#include <vector>

#include "controls/access_keys.h"
#include "controls/control_font_dc.h"
#include "controls/dpi.h"
#include "controls/line_breaks.h"
#include "base/system_libraries.h"

namespace controls {

namespace {

// Class registered for forms of the plain-window kind.
constexpr wchar_t kFormClass[] = L"KVXSetupForm";
// Property set on every form's window, tested by IsForm and removed at WM_NCDESTROY.
constexpr wchar_t kFormProperty[] = L"KVXSetupForm";

// Property under which a subclassed text box keeps its original window procedure.
constexpr wchar_t kOldProcProperty[] = L"KVXSetupOldProc";

// A read-only text box (the licence, the program list) is read, not typed
// in: Tab, Enter and Esc go on to the form as in any dialog box instead of
// staying in the box, where Esc would even close the form at once.
LRESULT CALLBACK ReadOnlyTextProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    // The procedure that AddTextBox stored before the swap; it handles every message this one
    // passes on.
    auto old = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kOldProcProperty));
    if (message == WM_GETDLGCODE) {
        const LRESULT code = ::CallWindowProcW(old, hwnd, message, wp, lp);
        // Keeps the edit's other dialog codes but no longer claims Tab or all keys, so the dialog
        // manager takes Tab, Enter and Esc.
        return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    // WM_NCDESTROY is the window's last message, so the original procedure and the property are
    // put back before it is passed on.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        ::RemovePropW(hwnd, kOldProcProperty);
    }
    return ::CallWindowProcW(old, hwnd, message, wp, lp);
}

RECT ClientRectOf(HWND window) {
    RECT rc{};
    ::GetClientRect(window, &rc);
    return rc;
}

}  // namespace

// Reads the screen's logical pixels per inch, falling back to 96 when no screen DC is available or
// a value is not positive.
void ScreenDpi(int& dpiX, int& dpiY) {
    HDC screen = ::GetDC(nullptr);
    dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    if (dpiX <= 0) dpiX = 96;
    if (dpiY <= 0) dpiY = 96;
}

// Enter on this form's focused, enabled push button, default button or owner-drawn button sends
// BN_CLICKED to the button's parent as a click would. True tells the caller the key was used;
// check boxes, options and other classes return false.
bool PressFocusedButton(HWND form, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(form, focus) || !::IsWindowEnabled(focus)) return false;
    wchar_t className[16] = {};
    ::GetClassNameW(focus, className, 16);
    if (::lstrcmpiW(className, L"Button") != 0) return false;
    const LONG type = ::GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW) return false;
    ::SendMessageW(::GetParent(focus), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                   reinterpret_cast<LPARAM>(focus));
    return true;
}

// Starts from the screen's resolution; CreateForm replaces it with the window's own when that is
// known.
Form::Form(EventLoop& loop, HINSTANCE instance) : loop_(loop), instance_(instance) {
    ScreenDpi(dpiX_, dpiY_);
}

Form::~Form() {
    if (window_) {
        HWND window = window_;
        // The owner is re-enabled only for a form still shown modally, or it would stay disabled
        // after the form is gone.
        if (modal_ && owner_) ::EnableWindow(owner_, TRUE);
        ::DestroyWindow(window);
    }
}

bool Form::IsForm(HWND window) { return ::GetPropW(window, kFormProperty) != nullptr; }

// The preferred control wins if it is a visible, enabled child of `form`; otherwise a usable
// current focus is left alone.
void FocusUsableControl(HWND form, HWND preferred) {
    const auto usable = [form](HWND control) {
        return control && ::IsChild(form, control) && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
    };
    if (usable(preferred)) {
        ::SetFocus(preferred);
        return;
    }
    HWND focus = ::GetFocus();
    if (usable(focus)) return;
    // The control that had it is gone or hidden: the first one Tab would
    // reach, or the form itself, which still hears Esc and Enter.
    HWND first = ::GetNextDlgTabItem(form, nullptr, FALSE);
    ::SetFocus(usable(first) ? first : form);
}

void Form::CreateForm(const FormOptions& options) {
    // Registered with the first form, not at start-up: a silent run makes
    // no window and so never loads the common controls at all.
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_USEREX_CLASSES | ICC_WIN95_CLASSES};
        return base::InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)commonControls;
    // Saved before the window exists, because making a dialog box moves the focus into it;
    // ShowModal hands it back to the owner afterwards.
    focusAtCreation_ = ::GetFocus();
    kind_ = options.kind;
    owner_ = options.owner;
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (options.captionBar) style |= WS_CAPTION;
    if (options.closeBox) style |= WS_SYSMENU;
    if (options.minimizeBox) style |= WS_MINIMIZEBOX | WS_SYSMENU;
    DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    if (options.inTaskbar) exStyle |= WS_EX_APPWINDOW;
    if (options.topmost) exStyle |= WS_EX_TOPMOST;

    if (kind_ == FormKind::Dialog) {
        // An empty template: the controls are added in twips afterwards.
        std::vector<WORD> buffer(sizeof(DLGTEMPLATE) / sizeof(WORD) + 4, 0);
        auto* dialog = reinterpret_cast<DLGTEMPLATE*>(buffer.data());
        dialog->style = style;
        dialog->dwExtendedStyle = exStyle;
        window_ = ::CreateDialogIndirectParamW(instance_, dialog, options.owner, DialogProc,
                                               reinterpret_cast<LPARAM>(this));
        if (window_) KeepOwnDialogLayout(window_);
    } else {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance_;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFormClass;
        ::RegisterClassExW(&wc);  // fails harmlessly when already registered
        window_ = ::CreateWindowExW(exStyle, kFormClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                                    100, options.owner, nullptr, instance_, this);
    }
    if (!window_) return;
    // A window made on a screen of its own resolution is placed in that
    // screen's pixels from the start.
    if (const int dpi = WindowDpi(window_); dpi > 0) dpiX_ = dpiY_ = dpi;
    ::SetPropW(window_, kFormProperty, reinterpret_cast<HANDLE>(1));
    ::SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(options.caption.c_str()));
    if (options.icon) {
        ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(options.icon));
        ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(options.icon));
    }
    // Sized only when a width is given; otherwise the window keeps its creation size until fitted
    // or resized.
    if (options.outerWidthTwips > 0) SetOuterSizeTwips(options.outerWidthTwips, options.outerHeightTwips);
}

HWND Form::Add(const wchar_t* windowClass, DWORD style, DWORD exStyle, int id, const TwipsRect& place) {
    // The id becomes the child's control id, the key that Control, WM_COMMAND, colours_ and
    // painters_ all use.
    const PixelRect px = ToPixels(place, dpiX_, dpiY_);
    HWND control = ::CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | style, px.left, px.top, px.width,
                                     px.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     instance_, nullptr);
    if (control && kind_ == FormKind::Dialog) KeepOwnControlLayout(control);
    return control;
}

HWND Form::AddLabel(int id, const TwipsRect& place, DWORD extraStyle) {
    return Add(L"Static", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | extraStyle, 0, id, place);
}

HWND Form::AddButton(int id, const TwipsRect& place, DWORD extraStyle) {
    return Add(L"Button", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | extraStyle, 0, id, place);
}

HWND Form::AddCheckBox(int id, const TwipsRect& place) {
    return Add(L"Button", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP, 0, id, place);
}

HWND Form::AddOption(int id, const TwipsRect& place, bool firstOfGroup) {
    // Only the first option of a group gets WS_GROUP and WS_TABSTOP, so Tab enters the group once
    // and the arrow keys move within it.
    return Add(L"Button", WS_VISIBLE | BS_AUTORADIOBUTTON | BS_MULTILINE | (firstOfGroup ? WS_GROUP | WS_TABSTOP : 0),
               0, id, place);
}

HWND Form::AddTextBox(int id, const TwipsRect& place, bool multiLine, bool readOnly, bool scrollBars) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    // A multi-line box replaces the style and so drops ES_AUTOHSCROLL: its lines wrap at the box's
    // width.
    if (multiLine) style = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | (scrollBars ? WS_VSCROLL : 0);
    if (readOnly) style |= ES_READONLY;
    HWND box = Add(L"Edit", style, WS_EX_CLIENTEDGE, id, place);
    // The old procedure is stored before the swap so that ReadOnlyTextProc finds it on its very
    // first message.
    if (box && multiLine && readOnly) {
        ::SetPropW(box, kOldProcProperty, reinterpret_cast<HANDLE>(::GetWindowLongPtrW(box, GWLP_WNDPROC)));
        ::SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReadOnlyTextProc));
    }
    return box;
}

HWND Form::AddPainted(int id, const TwipsRect& place, bool button,
                      std::function<void(HDC, const RECT&, UINT)> painter) {
    // The painter is registered before the control exists, so the first WM_DRAWITEM already finds
    // it. The static version has SS_NOTIFY so that clicks on it send commands.
    painters_[id] = std::move(painter);
    if (button) return Add(L"Button", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, id, place);
    return Add(L"Static", WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, 0, id, place);
}

void Form::Place(int id, const TwipsRect& place) {
    const PixelRect px = ToPixels(place, dpiX_, dpiY_);
    ::SetWindowPos(Control(id), nullptr, px.left, px.top, px.width, px.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window rectangle in screen pixels is mapped into the form's client area and turned back into
// twips at the form's resolution.
TwipsRect Form::PlaceOf(int id) const {
    RECT rc{};
    HWND control = Control(id);
    ::GetWindowRect(control, &rc);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rc), 2);
    return {PixelsToTwips(rc.left, dpiX_), PixelsToTwips(rc.top, dpiY_), PixelsToTwips(rc.right - rc.left, dpiX_),
            PixelsToTwips(rc.bottom - rc.top, dpiY_)};
}

void Form::MoveTop(int id, int topTwips) {
    TwipsRect place = PlaceOf(id);
    place.top = topTwips;
    Place(id, place);
}

void Form::MoveLeft(int id, int leftTwips) {
    TwipsRect place = PlaceOf(id);
    place.left = leftTwips;
    Place(id, place);
}

// SW_SHOWNA shows the control without activating anything.
void Form::Show(int id, bool visible) { ::ShowWindow(Control(id), visible ? SW_SHOWNA : SW_HIDE); }

// Reads the control's own WS_VISIBLE bit, so it answers true for a control of a form that is
// itself hidden.
bool Form::Visible(int id) const {
    return (::GetWindowLongW(Control(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

void Form::Enable(int id, bool enabled) { ::EnableWindow(Control(id), enabled ? TRUE : FALSE); }

void Form::SetText(int id, const std::wstring& text) {
    ::SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring Form::Text(int id) const {
    HWND control = Control(id);
    // WM_GETTEXT needs room for the terminator, hence the extra character. The count it returns
    // trims the string, and a length or count below one gives an empty text.
    const auto length = static_cast<int>(::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const auto copied = static_cast<int>(
        ::SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void Form::SetChecked(int id, bool checked) {
    ::SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// An indeterminate state reads as unchecked.
bool Form::Checked(int id) const { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Form::SetColours(int id, COLORREF text, COLORREF back) {
    // Kept by control id and applied at the next WM_CTLCOLOR message through HandleColour; Repaint
    // forces that message.
    colours_[id] = {text, back};
    Repaint(id);
}

void Form::Repaint(int id) { ::InvalidateRect(Control(id), nullptr, TRUE); }

void Form::Focus(int id) {
    HWND control = Control(id);
    // In a dialog, WM_NEXTDLGCTL with lParam TRUE lets the dialog manager move the focus and
    // update the default button; a plain window just sets it.
    if (kind_ == FormKind::Dialog) ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    else ::SetFocus(control);
}

// Each push button whose id matches becomes the default and every other one a plain push button,
// so an id of no button clears them all. The type is tested before the class because a static's
// SS_LEFT style also reads as BS_PUSHBUTTON.
void Form::SetDefaultButton(int id) {
    for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        const LONG type = style & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, 16);
        if (::lstrcmpiW(className, L"Button") != 0) continue;
        const bool isDefault = ::GetDlgCtrlID(child) == id;
        ::SendMessageW(child, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
    defaultButton_ = id;
    // A plain window answers DM_GETDEFID from defaultButton_ in Dispatch; a dialog is told
    // directly.
    if (kind_ == FormKind::Dialog) ::SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(id), 0);
}

// Captions are read back from the controls, given keys by WithAccessKeys and written back by
// position. On a push button each "&&" is first cut to one "&", so "Save && Exit" is passed on as
// "Save & Exit".
void Form::GiveAccessKeys(const std::vector<std::pair<int, wchar_t>>& controls) {
    std::vector<AccessKeyCaption> captions;
    for (const auto& [id, hint] : controls) {
        // The caption routine doubles an "&" on push buttons; it is one
        // character of the text.
        std::wstring text = Text(id);
        const LONG type = ::GetWindowLongW(Control(id), GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            for (std::size_t at = text.find(L"&&"); at != std::wstring::npos; at = text.find(L"&&", at + 1))
                text.erase(at, 1);
        }
        captions.push_back({text, hint});
    }
    const std::vector<std::wstring> keyed = WithAccessKeys(captions);
    std::size_t i = 0;
    for (const auto& control : controls) {
        // The caption routine of the language rule is not needed here: the
        // text is Unicode already and only gains its "&".
        ::SendMessageW(Control(control.first), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(keyed[i++].c_str()));
    }
}

// Reruns the line breaking whenever the label's text or width may have changed.
void Form::WrapLabel(int id) {
    // The lines are broken here rather than by the label: its wrap breaks
    // Korean words apart and leaves a Japanese stop alone on a line.  A
    // text the label still shows as broken before is broken again from
    // the text it was given; a text the wrap breaks well stays as written.
    const std::wstring current = Text(id);
    const auto known = wrapped_.find(id);
    // The label still shows what this method set, so its original text is broken again rather than
    // the already broken one. For example, a label given "A B C" and shown as "A B" and "C" is
    // broken afresh from "A B C".
    const bool same = known != wrapped_.end() && known->second.shown == current;
    const std::wstring given = same ? known->second.given : current;
    const std::wstring shown = NeedsOwnLineBreaks(given) ? WithLineBreaks(id, given) : given;
    if (shown != current) ::SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    // The fitted mark survives only for an unchanged text; a new text starts unfitted.
    wrapped_[id] = {given, shown, same && known->second.fitted};
}

// Keeps the label's width and sets its height to what its broken text needs in its own font,
// returning that height in twips. The fitted mark makes ChangeDpi fit it again.
int Form::FitLabelHeight(int id) {
    WrapLabel(id);
    wrapped_[id].fitted = true;
    HWND control = Control(id);
    RECT rc{};
    ::GetWindowRect(control, &rc);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rc), 2);
    const std::wstring text = Text(id);
    // Zero height: DT_CALCRECT moves the bottom down to the height the text needs at this width.
    RECT measure{0, 0, rc.right - rc.left, 0};
    ::DrawTextW(ControlFontDc(control).get(), text.c_str(), -1, &measure,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    const int height = measure.bottom - measure.top;
    ::SetWindowPos(control, nullptr, 0, 0, rc.right - rc.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return PixelsToTwips(height, dpiY_);
}

// Breaks the text with the control's font at the width of its client area, joining the lines with
// CRLF, which a static control shows as line breaks.
std::wstring Form::WithLineBreaks(int id, std::wstring_view text) const {
    HWND control = Control(id);
    RECT rc{};
    ::GetClientRect(control, &rc);
    const ControlFontDc dc(control);
    const auto measure = [&dc](std::wstring_view part) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc.get(), part.data(), static_cast<int>(part.size()), &size);
        return static_cast<int>(size.cx);
    };
    std::wstring joined;
    for (const std::wstring& line : BreakLines(text, rc.right - rc.left, measure)) {
        if (!joined.empty()) joined += L"\r\n";
        joined += line;
    }
    return joined;
}

// Followers run in the order added, after the controls have been moved to the new resolution and
// before the labels are broken again.
void Form::FollowDpi(std::function<void()> follower) { dpiFollowers_.push_back(std::move(follower)); }

void Form::ChangeDpi(int dpiX, int dpiY, const RECT& suggested) {
    // A resolution that is not positive is ignored.
    if (dpiX <= 0 || dpiY <= 0) return;
    // Each edge of each control in twips at the old resolution, in pixels at
    // the new one: the layout keeps its proportions, and going back to the
    // old resolution gives back the old pixels.
    std::vector<std::pair<HWND, RECT>> places;
    // All old places are read before dpiX_ and dpiY_ change, because the conversions below need
    // the old resolution.
    for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rc{};
        ::GetWindowRect(child, &rc);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rc), 2);
        places.emplace_back(child, rc);
    }
    const int oldX = dpiX_, oldY = dpiY_;
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    // Worked example: a left edge of 48 pixels at 96 dpi is 720 twips, which become 72 pixels at
    // 144 dpi.
    const auto across = [&](LONG pixels) { return TwipsToPixels(PixelsToTwips(pixels, oldX), dpiX); };
    const auto down = [&](LONG pixels) { return TwipsToPixels(PixelsToTwips(pixels, oldY), dpiY); };
    for (const auto& [child, rc] : places) {
        const int left = across(rc.left), top = down(rc.top);
        ::SetWindowPos(child, nullptr, left, top, across(rc.right) - left, down(rc.bottom) - top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const auto& follow : dpiFollowers_) follow();
    // In the new fonts a line holds another part of the text.
    std::vector<std::pair<int, bool>> wrapped;
    // Only labels still showing the text that WrapLabel set are broken again. They are gathered
    // first, so the map is not walked while the calls below write to it.
    for (const auto& [id, texts] : wrapped_)
        if (Text(id) == texts.shown) wrapped.emplace_back(id, texts.fitted);
    for (const auto& [id, fitted] : wrapped) {
        if (fitted) FitLabelHeight(id);
        else WrapLabel(id);
    }
    ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, TRUE);
}

void Form::SetClientSizeTwips(int widthTwips, int heightTwips) {
    // The client size is turned into a window size with the window's current styles and no menu;
    // the position stays as it is.
    RECT rc{0, 0, TwipsToPixels(widthTwips, dpiX_), TwipsToPixels(heightTwips, dpiY_)};
    ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(window_, GWL_EXSTYLE)));
    ::SetWindowPos(window_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Grows the client area until each visible control has at least half a margin of room at the right
// and bottom, and never shrinks it. Returns true when it resized, so callers centre the form
// again.
bool Form::FitClientToControls() {
    RECT client{};
    ::GetClientRect(window_, &client);
    LONG right = 0, bottom = 0;
    for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT rc{};
        ::GetWindowRect(child, &rc);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rc), 2);
        right = std::max(right, rc.right);
        bottom = std::max(bottom, rc.bottom);
    }
    // 120 twips, which is 8 pixels at 96 dpi. With a client right edge of 400, a control ending at
    // 396 fits (396 + 4 ≤ 400), while one ending at 397 widens the client area to 405.
    const int margin = TwipsToPixels(120, dpiY_);
    if (right + margin / 2 <= client.right && bottom + margin / 2 <= client.bottom) return false;
    const int width = std::max<int>(client.right, right + margin);
    const int height = std::max<int>(client.bottom, bottom + margin);
    SetClientSizeTwips(PixelsToTwips(width, dpiX_), PixelsToTwips(height, dpiY_));
    return true;
}

void Form::SetOuterSizeTwips(int widthTwips, int heightTwips) {
    // Both bits of WS_CAPTION must be set for the taller frame allowance to be taken from the
    // height.
    const bool caption = (::GetWindowLongW(window_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    SetClientSizeTwips(widthTwips - kClassicFrameWidthTwips,
                       heightTwips - (caption ? kClassicFrameHeightTwips : kClassicFrameWidthTwips));
}

// Centres on the work area, the screen less the taskbar; a window larger than that gets a negative
// offset.
void Form::CentreOnScreen() {
    RECT rc{};
    ::GetWindowRect(window_, &rc);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + ((work.right - work.left) - (rc.right - rc.left)) / 2;
    const int y = work.top + ((work.bottom - work.top) - (rc.bottom - rc.top)) / 2;
    ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CentreOnOwner() {
    // Falls back to the window's Windows owner; a missing or hidden owner centres the form on the
    // screen.
    HWND owner = owner_ ? owner_ : ::GetWindow(window_, GW_OWNER);
    if (!owner || !::IsWindowVisible(owner)) {
        CentreOnScreen();
        return;
    }
    RECT mine{}, theirs{};
    ::GetWindowRect(window_, &mine);
    ::GetWindowRect(owner, &theirs);
    const int x = theirs.left + ((theirs.right - theirs.left) - (mine.right - mine.left)) / 2;
    const int y = theirs.top + ((theirs.bottom - theirs.top) - (mine.bottom - mine.top)) / 2;
    ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetBackground(COLORREF colour) {
    background_ = colour;
    ::InvalidateRect(window_, nullptr, TRUE);
}

// Disables the owner unless it is the form itself and runs the event loop until the form is no
// longer shown.
void Form::ShowModal(HWND owner) {
    // Disabling the owner takes the focus from its control; the control
    // gets it back when the dialog ends, or the keyboard would reach
    // nothing until Tab is pressed.  (Where it was before this form was
    // made: making a dialog box moves the focus into it.)
    HWND focusBefore = focusAtCreation_;
    if (owner && owner != window_) {
        owner_ = owner;
        ::EnableWindow(owner, FALSE);
    }
    modal_ = true;
    // The size and position change only when the controls did not fit, so a form already sized and
    // placed by the caller stays where it is.
    if (FitClientToControls()) CentreOnOwner();
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    // Its destructor also runs when RunUntil rethrows a captured exception. The owner is then
    // enabled, activated and given its focus back in either case, and modal_ is cleared.
    struct Restore {
        Form& form;
        ~Restore() {
            if (form.modal_ && form.owner_) {
                ::EnableWindow(form.owner_, TRUE);
                ::SetActiveWindow(form.owner_);
                FocusUsableControl(form.owner_, focusBefore);
            }
            form.modal_ = false;
        }
        HWND focusBefore;
    } restore{*this, focusBefore};
    loop_.RunUntil([this] { return !IsShown(); });
}

// There is no loop here, so UpdateWindow paints the form at once.
void Form::ShowModeless() {
    if (FitClientToControls()) CentreOnOwner();
    ::ShowWindow(window_, SW_SHOW);
    ::UpdateWindow(window_);
}

void Form::Hide() {
    // The owner comes back first so that Windows hands it the activation.
    if (modal_ && owner_) ::EnableWindow(owner_, TRUE);
    ::ShowWindow(window_, SW_HIDE);
    // A click sent from another program is handled inside GetMessage, which
    // then keeps waiting: a posted message lets the modal loop see the end.
    ::PostMessageW(window_, WM_NULL, 0, 0);
}

// False once WM_NCDESTROY has cleared window_, or when the window is gone or hidden.
bool Form::IsShown() const { return window_ && ::IsWindow(window_) && ::IsWindowVisible(window_); }

// A brush handed back to a WM_CTLCOLOR message must outlive that message, so each colour's brush
// is made once and kept in brushes_.
HBRUSH Form::BrushFor(COLORREF colour) {
    auto found = brushes_.find(colour);
    if (found != brushes_.end()) return static_cast<HBRUSH>(found->second.get());
    HBRUSH brush = ::CreateSolidBrush(colour);
    brushes_.emplace(colour, base::GdiObject(brush));
    return brush;
}

// Returns false, leaving Windows its default colours, when the control has no entry and the form
// has none of its own.
bool Form::HandleColour(HWND control, HDC dc, LRESULT& result) {
    auto found = colours_.find(::GetDlgCtrlID(control));
    const bool formBack = background_ != kDefaultColour;
    if (found == colours_.end() && !formBack) return false;
    const Colours colours = found != colours_.end() ? found->second : Colours{};
    if (colours.text != kDefaultColour) ::SetTextColor(dc, colours.text);
    // The background falls back from the control's colour to the form's and then to the system's
    // button face; the brush is made in that same colour.
    const COLORREF back = colours.back != kDefaultColour ? colours.back
                          : formBack                      ? background_
                                                          : ::GetSysColor(COLOR_BTNFACE);
    ::SetBkColor(dc, back);
    result = reinterpret_cast<LRESULT>(BrushFor(back));
    return true;
}

bool Form::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Form::Dispatch(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    // OnMessage sees every message first, so a derived form can take any of them away from the
    // handling below.
    if (OnMessage(message, wp, lp, result)) return true;
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        // Enter without a default button reaches the form as 1 and means
        // nothing; Esc reaches it as 2.
        if (id == IDOK) return true;
        if (id == IDCANCEL) {
            OnEscape();
            result = 0;
            return true;
        }
        OnCommand(id, HIWORD(wp));
        result = 0;
        return true;
    }
    case WM_ACTIVATE:
        // Dialog boxes keep their focused control while another window is
        // active; the program's own windows do the same.
        if (kind_ != FormKind::Window) return false;
        // Losing activation records the focused child; regaining it gives the focus back, or to
        // the first usable control.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(window_, focus)) lastFocus_ = focus;
            return false;
        }
        if (HIWORD(wp)) return false;  // minimised
        FocusUsableControl(window_, lastFocus_);
        result = 0;
        return true;
    case WM_SYSCOMMAND:
        // Alt pressed and let go alone would enter the menu bar, which no
        // form has: the next key would go to an invisible menu.  (Alt+Space
        // still opens the window menu.)  Wine enters it even when the Alt
        // of Alt+F4 is let go over the question that the F4 opened.
        if ((wp & 0xFFF0) == SC_KEYMENU && lp == 0) {
            result = 0;
            return true;
        }
        return false;
    case kDpiChangedMessage:
        // wParam carries the new horizontal resolution in its low word and the vertical in its
        // high word; lParam points to the suggested window rectangle.
        ChangeDpi(LOWORD(wp), HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        result = 0;
        return true;
    case WM_CLOSE:
        OnCloseRequest();
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // With no colour of its own, the form leaves erasing to the class brush or the dialog.
        if (background_ == kDefaultColour) return false;
        {
            RECT rc = ClientRectOf(window_);
            ::FillRect(reinterpret_cast<HDC>(wp), &rc, BrushFor(background_));
        }
        // A nonzero result tells Windows that the background is erased.
        result = 1;
        return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
        return HandleColour(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp), result);
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        auto painter = painters_.find(static_cast<int>(item->CtlID));
        if (painter == painters_.end()) return false;
        painter->second(item->hDC, item->rcItem, item->itemState);
        result = TRUE;
        return true;
    }
    case DM_GETDEFID:
        // A dialog answers DM_GETDEFID itself from what DM_SETDEFID told it.
        if (kind_ != FormKind::Window) return false;
        result = defaultButton_ ? MAKELRESULT(defaultButton_, DC_HASDEFID) : 0;
        return true;
    // The form's last message: clearing window_ lets IsShown and the destructor see that there is
    // no window. Returning false still lets default processing run.
    case WM_NCDESTROY:
        ::RemovePropW(window_, kFormProperty);
        window_ = nullptr;
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    // WM_NCCREATE carries the Form passed to CreateWindowExW. Any message before it finds no form
    // and gets default processing.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        form->window_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form) {
        LRESULT result = 0;
        try {
            if (form->Dispatch(message, wp, lp, result)) return result;
        } catch (...) {
            // The exception stops here and is kept for the loop that dispatched the message; the
            // message itself is answered 0.
            form->loop_.Capture(std::current_exception());
            return 0;
        }
    }
    return ::DefWindowProcW(hwnd, message, wp, lp);
}

INT_PTR CALLBACK Form::DialogProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    // WM_INITDIALOG carries the Form passed to CreateDialogIndirectParamW. Returning FALSE tells
    // the dialog manager not to set the focus itself.
    if (message == WM_INITDIALOG) {
        auto* form = reinterpret_cast<Form*>(lp);
        form->window_ = hwnd;
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        return FALSE;
    }
    auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!form) return FALSE;
    LRESULT result = 0;
    try {
        if (!form->Dispatch(message, wp, lp, result)) return FALSE;
    } catch (...) {
        form->loop_.Capture(std::current_exception());
        return TRUE;
    }
    // A dialog procedure returns a brush for the colour messages directly; for the others it
    // stores the result in DWLP_MSGRESULT and returns TRUE.
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORDLG:
        return static_cast<INT_PTR>(result);
    default:
        ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
}

}  // namespace controls
