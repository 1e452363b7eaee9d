// A window of the program (a "form") with its controls placed in twips.
// One window procedure serves every form and hands each message to the
// form object stored with the window; errors raised by handlers reach the
// event loop (see event_loop.h).
//
// A form is either a dialog box of the system's dialog class, so that tools
// and people recognise it as one, or a window of the program's own class
// for the larger forms.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"
#include "controls/event_loop.h"
#include "controls/twips.h"

namespace controls {

enum class FormKind { Dialog, Window };

// Puts the keyboard focus on `preferred` when it is a visible, enabled
// control of the form; otherwise keeps a usable focus, or moves it to the
// first control Tab reaches (the form itself when it shows none).
void FocusUsableControl(HWND form, HWND preferred);

struct FormOptions {
    FormKind kind = FormKind::Dialog;
    std::wstring caption;
    int outerWidthTwips = 0;   // as designed, frame included
    int outerHeightTwips = 0;
    bool captionBar = true;    // title bar with a close box
    bool closeBox = true;
    bool minimizeBox = false;
    bool inTaskbar = false;
    bool topmost = false;
    HWND owner = nullptr;
    HICON icon = nullptr;
};

// Colours as the program's colour values (0x00BBGGRR); kDefaultColour keeps
// the system's.
inline constexpr COLORREF kDefaultColour = 0xFFFFFFFF;

// Sent to a form before any of its controls sees a key (the run time's
// KeyPreview): wParam is the key, lParam 1 when Alt is held.  A form that
// returns non-zero has used the key.
inline constexpr UINT kKeyPreviewMessage = WM_APP + 0x100;

class Form {
public:
    Form(EventLoop& loop, HINSTANCE instance);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    static bool IsForm(HWND window);

    void CreateForm(const FormOptions& options);
    HWND hwnd() const { return window_; }
    EventLoop& loop() { return loop_; }
    int dpiX() const { return dpiX_; }
    int dpiY() const { return dpiY_; }
    int ToPixelsX(int twips) const { return TwipsToPixels(twips, dpiX_); }
    int ToPixelsY(int twips) const { return TwipsToPixels(twips, dpiY_); }
    // Called when the form's resolution changes, after its controls have
    // their new places and before their wrapped texts are broken anew: the
    // form's fonts are made again for the new resolution here.
    void FollowDpi(std::function<void()> follower);

    // Controls.  Ids start at 100; 1 and 2 are the keyboard's Enter and Esc.
    HWND Add(const wchar_t* windowClass, DWORD style, DWORD exStyle, int id, const TwipsRect& place);
    HWND AddLabel(int id, const TwipsRect& place, DWORD extraStyle = 0);
    HWND AddButton(int id, const TwipsRect& place, DWORD extraStyle = 0);
    HWND AddCheckBox(int id, const TwipsRect& place);
    HWND AddOption(int id, const TwipsRect& place, bool firstOfGroup);
    HWND AddTextBox(int id, const TwipsRect& place, bool multiLine, bool readOnly, bool scrollBars);
    // A control whose face the form paints (picture boxes, drawn bars and
    // buttons).  `painter` draws into the control's rectangle.
    HWND AddPainted(int id, const TwipsRect& place, bool button,
                    std::function<void(HDC, const RECT&, UINT state)> painter);

    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    void Place(int id, const TwipsRect& place);
    TwipsRect PlaceOf(int id) const;
    void MoveTop(int id, int topTwips);
    void MoveLeft(int id, int leftTwips);
    void Show(int id, bool visible);
    bool Visible(int id) const;
    void Enable(int id, bool enabled);
    void SetText(int id, const std::wstring& text);
    std::wstring Text(int id) const;
    void SetChecked(int id, bool checked);
    bool Checked(int id) const;
    void SetColours(int id, COLORREF text, COLORREF back);
    void Repaint(int id);
    void Focus(int id);
    void SetDefaultButton(int id);  // 0: no default button
    // Gives the controls (earlier ones choose first) access keys in their
    // current captions, which must not have any yet; the letter is used
    // when a caption has no letter of its own (see access_keys.h).
    void GiveAccessKeys(const std::vector<std::pair<int, wchar_t>>& controls);
    // Breaks a word-wrapped label's text into lines where its script allows
    // (see WithLineBreaks) for the label's width and font.  The form keeps
    // the unbroken text, so that a later call (a new width, a new
    // resolution) breaks it anew.
    void WrapLabel(int id);
    // Wraps the label and grows or shrinks its height to fit the lines.
    int FitLabelHeight(int id);

    void SetClientSizeTwips(int widthTwips, int heightTwips);
    // Grows the client area when a visible control reaches past it (a
    // thicker frame than designed, a longer translation); true when it grew.
    bool FitClientToControls();
    void SetOuterSizeTwips(int widthTwips, int heightTwips);
    void CentreOnScreen();
    void CentreOnOwner();
    void SetBackground(COLORREF colour);

    // Shows the form and handles messages until it is hidden or destroyed
    // (the run time's modal Show); the owner is disabled meanwhile.
    void ShowModal(HWND owner);
    void ShowModeless();
    void Hide();
    bool IsShown() const;

protected:
    // Handlers.  Each returns true when it dealt with the message.
    virtual void OnCommand(int id, int notification) { (void)id; (void)notification; }
    // The close box, Alt+F4 or the system menu's Close: the form decides.
    virtual void OnCloseRequest() {}
    // Esc: as in any dialog box, the same as closing the form, unless the
    // form asks first.
    virtual void OnEscape() { OnCloseRequest(); }
    virtual bool OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    bool Dispatch(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);
    // The text with line breaks where it must break to fit the control's
    // width in its font, at the places the text's script allows (see
    // line_breaks.h).
    std::wstring WithLineBreaks(int id, std::wstring_view text) const;
    // WM_DPICHANGED: every control, font and wrapped text for the new
    // resolution, and the window where Windows suggests.
    void ChangeDpi(int dpiX, int dpiY, const RECT& suggested);
    bool HandleColour(HWND control, HDC dc, LRESULT& result);
    HBRUSH BrushFor(COLORREF colour);

    // A label's text as given and as shown with the line breaks it got.
    struct WrappedText {
        std::wstring given, shown;
        bool fitted = false;  // the label's height follows its lines
    };

    struct Colours {
        COLORREF text = kDefaultColour;
        COLORREF back = kDefaultColour;
    };

    EventLoop& loop_;
    HINSTANCE instance_;
    HWND window_ = nullptr;
    FormKind kind_ = FormKind::Dialog;
    HWND owner_ = nullptr;
    int dpiX_ = 96, dpiY_ = 96;
    int defaultButton_ = 0;
    bool modal_ = false;
    HWND lastFocus_ = nullptr;  // of a window-kind form while another window is active
    HWND focusAtCreation_ = nullptr;  // given back to the owner when a modal show ends
    COLORREF background_ = kDefaultColour;
    std::map<int, Colours> colours_;
    std::map<COLORREF, base::GdiObject> brushes_;
    std::map<int, std::function<void(HDC, const RECT&, UINT)>> painters_;
    std::map<int, WrappedText> wrapped_;
    std::vector<std::function<void()>> dpiFollowers_;
};

// The screen's pixels per inch, across and down.
void ScreenDpi(int& dpiX, int& dpiY);

// Enter on a focused push button (or a button the form paints) presses that
// button, as in any dialog box; true when it did.  Windows does this only in
// windows of the dialog class, and never for buttons a form paints.
bool PressFocusedButton(HWND form, const MSG& msg);

}  // namespace controls
