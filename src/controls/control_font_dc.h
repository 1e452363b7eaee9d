// A device context of a control with the control's own font selected, for
// measuring its text as the control will draw it; given back on scope exit.
#pragma once

#include <windows.h>

namespace controls {

class ControlFontDc {
public:
    explicit ControlFontDc(HWND control)
        : control_(control), dc_(::GetDC(control)),
          old_(::SelectObject(dc_, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)))) {}
    ~ControlFontDc() {
        ::SelectObject(dc_, old_);
        ::ReleaseDC(control_, dc_);
    }
    ControlFontDc(const ControlFontDc&) = delete;
    ControlFontDc& operator=(const ControlFontDc&) = delete;

    HDC get() const { return dc_; }

private:
    HWND control_;
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace controls
