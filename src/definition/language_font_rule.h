// Which font a control gets in the active language, and how a command
// button's caption keeps its ampersands.  Pure decisions; the window side is
// in language_controls.h.
#pragma once

#include <string>
#include <string_view>

#include "definition/language.h"

namespace definition {

// What the rule needs to know about Windows: Segoe UI only looks right with
// ClearType, and its semibold face exists from Windows 7 on.
struct FontRuleSystem {
    int osMajor = 0;
    int osMinor = 0;
    bool clearType = false;
};

struct ControlFontChoice {
    std::wstring name;
    std::wstring fallback;
    int characterSet = 0;            // 0: keep the control's
    // When the control's font does not take `name`, try `fallback` (and
    // after a Segoe UI fallback that does not take either, Arial).  Only
    // for English and for languages without a font of their own: the
    // others' fonts were already checked when the language was chosen.
    bool tryFallback = false;
};

// `requestedName` is the font the form asks for (empty: Arial); a language
// with a font of its own overrides it.
ControlFontChoice ChooseControlFont(const LanguageFontInfo& language, std::wstring_view requestedName,
                                    bool semiboldWanted, const FontRuleSystem& system);

// A command button would take a single "&" as the mark of its access key
// and hide it; doubling shows it.  An existing "&&" pair already shows one.
std::wstring CommandButtonCaption(std::wstring_view text);

}  // namespace definition
