// Loaded into a running wizard by the layout test: measures, on the wizard's
// own thread and with each control's own font (a font belongs to the process
// that made it), how much room the text of every visible label,
// button and check box needs, and writes one line per control into the
// shared memory the test named after the wizard's process id:
//   id <tab> class <tab> left,top,right,bottom <tab> room width,height
//      <tab> needed width,height <tab> leading <tab> font height
//      <tab> lines drawn <tab> text
// Rectangles are in the wizard's client coordinates; the room is the part
// of the control its text may use.  A control whose text the system shortens
// with "..." by design (a path) reports a need of 0.  The lines drawn are
// those of a word-wrapped label (0 for any other control); the text's own
// line breaks are written as U+2028.
//
// It also hands the wizard a resolution change as Windows would send it
// (ChangeDpi): the message's rectangle must lie in the wizard's memory.
#include <windows.h>

#include <algorithm>

#include <cstring>
#include <string>

namespace {

struct Report {
    HWND form;
    std::wstring lines;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

void Measure(HWND control, HWND form, std::wstring& lines) {
    RECT rc{};
    ::GetWindowRect(control, &rc);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rc), 2);
    const std::wstring kind = ClassOf(control);
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), length + 1)));
    const auto style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
    int roomW = rc.right - rc.left, roomH = rc.bottom - rc.top;
    UINT format = DT_CALCRECT | DT_EXPANDTABS;
    bool elided = false;
    bool wrapped = false;
    bool pictured = false;
    if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        const DWORD type = style & SS_TYPEMASK;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        if (style & (SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_PATHELLIPSIS | SS_WORDELLIPSIS) || type == SS_LEFTNOWORDWRAP)
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        elided = (style & SS_ELLIPSISMASK) != 0;
        wrapped = (format & DT_WORDBREAK) != 0;
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        const DWORD type = style & BS_TYPEMASK;
        const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                         type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
        format |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        if (box) {
            // The box and the gap after it, as the button draws them.
            HDC dc = ::GetDC(control);
            const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
            INT zero = 0;
            ::GetCharWidth32W(dc, L'0', L'0', &zero);
            ::ReleaseDC(control, dc);
            roomW -= ::MulDiv(13, dpi, 96) + zero / 2;
        } else if (type == BS_OWNERDRAW) {
            // Drawn by the form on one line.
            format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE;
            pictured = true;
        } else {
            // The push button's frame.
            roomW -= 6;
            roomH -= 4;
        }
    } else {
        text.clear();  // text boxes scroll; bars and pictures have none
    }
    int needW = 0, needH = 0;
    if (!text.empty() && !elided) {
        HDC dc = ::GetDC(control);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
        RECT need{0, 0, roomW, 0};
        ::DrawTextW(dc, text.c_str(), -1, &need, format);
        ::SelectObject(dc, old);
        ::ReleaseDC(control, dc);
        needW = need.right - need.left;
        needH = need.bottom - need.top;
        // A drawn button taller than two lines of its text is a picture
        // button: the caption stands right of the picture (five sixths of
        // the height) and inside the focus rectangle.  The "Change" link
        // is drawn too, as high as its text and without a picture.
        if (pictured && roomH >= 2 * needH) roomW -= 5 * std::max(3, roomH / 6) + 6;
    }
    // The font's internal leading: the least air a line of it needs
    // above or below another text.
    int leading = 0, fontHeight = 0, drawnLines = 0;
    if (!text.empty()) {
        HDC dc = ::GetDC(control);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        if (::GetTextMetricsW(dc, &metrics)) {
            leading = metrics.tmInternalLeading;
            fontHeight = metrics.tmHeight;
            if (wrapped && !elided && metrics.tmHeight > 0) drawnLines = needH / metrics.tmHeight;
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(control, dc);
    }
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.replace(at, 2, 1, L'\x2028');
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    lines += std::to_wstring(::GetDlgCtrlID(control)) + L"\t" + kind + L"\t" + std::to_wstring(rc.left) + L"," +
             std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," + std::to_wstring(rc.bottom) + L"\t" +
             std::to_wstring(roomW) + L"," + std::to_wstring(roomH) + L"\t" + std::to_wstring(needW) + L"," +
             std::to_wstring(needH) + L"\t" + std::to_wstring(leading) + L"\t" + std::to_wstring(fontHeight) +
             L"\t" + std::to_wstring(drawnLines) + L"\t" + text + L"\n";
}

BOOL CALLBACK EachChild(HWND child, LPARAM param) {
    auto* report = reinterpret_cast<Report*>(param);
    if (::GetParent(child) == report->form && ::IsWindowVisible(child)) Measure(child, report->form, report->lines);
    return TRUE;
}

// Measures and writes the report; 0 when written.
DWORD WriteReport(HWND form) {
    Report report{form, {}};
    RECT client{};
    ::GetClientRect(report.form, &client);
    report.lines = L"0\tclient\t0,0," + std::to_wstring(client.right) + L"," + std::to_wstring(client.bottom) +
                   L"\t0,0\t0,0\t0\t0\t0\t\n";
    ::EnumChildWindows(report.form, EachChild, reinterpret_cast<LPARAM>(&report));
    const std::wstring name = L"wizard-layout-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE mapping = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
    if (!mapping) return 1;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    if (view) {
        const std::size_t bytes = (report.lines.size() + 1) * sizeof(wchar_t);
        std::memcpy(view, report.lines.c_str(), bytes < 1u << 20 ? bytes : (1u << 20) - 2);
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(mapping);
    return view ? 0 : 2;
}

// Registered by the measuring thread, not while the DLL loads (user32 under
// the loader lock).
UINT measureMessage = 0;
WNDPROC formProcedure = nullptr;

// The form's own procedure for the time of one measurement: the text is
// measured on the wizard's thread, never beside its own drawing.
LRESULT CALLBACK MeasuringProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == measureMessage) return static_cast<LRESULT>(WriteReport(window));
    return ::CallWindowProcW(formProcedure, window, message, wParam, lParam);
}

}  // namespace

// Started by the test as a thread in the wizard's process: hands the
// measurement to the wizard's thread and waits for it.
extern "C" __declspec(dllexport) DWORD WINAPI MeasureLayout(void* formWindow) {
    const auto form = static_cast<HWND>(formWindow);
    measureMessage = ::RegisterWindowMessageW(L"KVX layout probe: measure");
    if (measureMessage == 0) return 5;
    formProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MeasuringProcedure)));
    if (!formProcedure) return 3;
    DWORD_PTR result = 4;
    ::SendMessageTimeoutW(form, measureMessage, 0, 0, SMTO_NORMAL, 8000, &result);
    ::SetWindowLongPtrW(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(formProcedure));
    return static_cast<DWORD>(result);
}

// What the test writes into the wizard's memory for ChangeDpi.
struct DpiChange {
    HWND form;
    DWORD dpi;
    RECT suggested;
};

// Started by the test as a thread in the wizard's process: sends the form
// WM_DPICHANGED for the resolution and window rectangle the test chose, as
// Windows does when the window moves to a screen of another resolution
// (Wine never does).
extern "C" __declspec(dllexport) DWORD WINAPI ChangeDpi(void* change) {
    const auto* c = static_cast<const DpiChange*>(change);
    constexpr UINT kDpiChanged = 0x02E0;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(c->form, kDpiChanged, MAKEWPARAM(c->dpi, c->dpi),
                               reinterpret_cast<LPARAM>(&c->suggested), SMTO_NORMAL, 8000, &result))
        return 1;
    return 0;
}
