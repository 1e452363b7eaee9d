// Each screen's own resolution.  The program declares itself aware of the
// resolution of every screen it stands on (its manifest says the same), so
// Windows sends a form WM_DPICHANGED when it moves to a screen of another
// resolution, or the user changes the setting, instead of stretching its
// pixels blurrily; the form then places its controls and makes its fonts
// anew (see Form).  Windows before 8.1 know one resolution for all screens.
#pragma once

#include <windows.h>

namespace controls {

// WM_DPICHANGED: wParam the new resolution (across in the low word, down in
// the high one), lParam the RECT Windows suggests for the window at it.
// Named here: the headers declare it only for Windows 7 and later.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// Asks for the most the running Windows offers: each screen's resolution
// with scaled frames (Windows 10 1703), each screen's resolution (8.1), or
// the one resolution of the system (Vista).  Called before the first window.
void BecomeDpiAware();

// The resolution of the screen the window stands on (Windows 10 1607), or
// 0 where Windows knows only the system's.
int WindowDpi(HWND window);

// A dialog box whose controls the program places and gives fonts itself:
// the dialog manager's own response to a resolution change (Windows 10
// 1703), which would move and re-font them a second time, is turned off
// for the box and for each control of it.
void KeepOwnDialogLayout(HWND dialog);
void KeepOwnControlLayout(HWND control);

}  // namespace controls
