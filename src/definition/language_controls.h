// Fonts and captions of the program's windows in the active language.  Every
// caption goes through the window procedure's text messages so that any
// Unicode text shows, and every control font through the language font rule.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"
#include "definition/language_font_rule.h"

namespace definition {

// The fonts made for one form's controls.  A control only borrows its font,
// so the form keeps this object for as long as its controls live.
class ControlFonts {
public:
    HFONT FontFor(const LOGFONTW& description);

private:
    struct Entry {
        LOGFONTW description;
        base::GdiObject font;
    };
    std::vector<Entry> fonts_;
};

// Windows version and whether ClearType smoothing is on now.
FontRuleSystem CurrentFontRuleSystem(int osMajor, int osMinor);

// The font the language font rule gives a text drawn with `designed`
// (size, weight and the rest are kept).  `pointSize` 0 keeps the designed
// size; an empty `fontName` means Arial.  For windows that draw their own
// text; controls take ApplyLanguageFont.
HFONT MakeLanguageFont(ControlFonts& fonts, LOGFONTW designed, const LanguageFontInfo& language, int pointSize,
                       bool semiboldWanted, std::wstring_view fontName, const FontRuleSystem& system);

// Sets the control's font by the language font rule.  `pointSize` 0 keeps
// the control's size; an empty `fontName` means Arial.
void ApplyLanguageFont(HWND control, ControlFonts& fonts, const LanguageFontInfo& language, int pointSize,
                       bool semiboldWanted, std::wstring_view fontName, const FontRuleSystem& system);

// A push button (the class "Button" with a push-button style).
bool IsCommandButton(HWND window);

// Sets the text of a form or control; a command button's ampersands are
// doubled first so that they show.
void SetUnicodeCaption(HWND window, std::wstring_view text);
std::wstring GetUnicodeCaption(HWND window);

}  // namespace definition
