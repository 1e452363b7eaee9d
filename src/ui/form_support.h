// What every form of the program shares: fonts by the language font rule,
// the program icon, and the question and information signs.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "controls/form.h"
#include "controls/pixels.h"
#include "definition/language_controls.h"
#include "ui/windowed_run.h"

namespace ui {

// Fonts made for one form at its resolution; the form keeps this object as
// long as its controls live.  When the form's resolution changes, every
// control it gave a font gets that font made anew for the new resolution.
class LanguageFonts {
public:
    LanguageFonts(const ui::WindowedRun& s, controls::Form& form);
    // Sets the control's font (or the form's own): Arial as designed (or the
    // language's own font) in `pointSize` points.
    void Apply(HWND control, int pointSize, bool bold = false, bool underline = false);

private:
    struct Size {
        int points = 0;
        bool bold = false, underline = false;
    };
    HFONT Make(const Size& size);
    void MakeAgain();

    controls::Form& form_;
    std::map<HWND, Size> applied_;
    definition::ControlFonts fonts_;
    definition::LanguageFontInfo language_;
    definition::FontRuleSystem system_;
};

HICON ProgramIcon(const ui::WindowedRun& s);

enum class Sign { Question, Information };
// The sign in the look of the running Windows (XP look below Vista).
controls::Pixels SignPicture(const ui::WindowedRun& s, Sign sign);

// Sets a caption through the Unicode caption routine.
inline void SetCaption(HWND window, const std::wstring& text) { definition::SetUnicodeCaption(window, text); }

// The window of the program's forms that is active now, to own a new one.
HWND ActiveFormWindow();

// The wizard's and the patch dialog's hidden keys (see hidden_keys.h), taken
// into the session; false for any other key.
bool AnswerHiddenKey(ui::WindowedRun& s, HWND owner, WPARAM key, bool alt);

}  // namespace ui
