/*
 * Works out which font a control gets in the active language, and rewrites command-button captions
 * so their ampersands show. The language's own font overrides the requested one, and a missing
 * fallback becomes Arial (or Tahoma when the name is Arial itself). Segoe UI is swapped for Arial
 * with a Tahoma fallback on systems before major version 6 or without ClearType; otherwise it
 * stays, in its semibold face when wanted, except on 6.0. Both functions only compute values and
 * touch no window.
 */
#include "definition/language_font_rule.h"

#include "base/text.h"

namespace definition {

ControlFontChoice ChooseControlFont(const LanguageFontInfo& language, std::wstring_view requestedName,
                                    bool semiboldWanted, const FontRuleSystem& system) {
    ControlFontChoice choice;
    if (!language.fontName.empty()) {
        choice.name = language.fontName;
    } else {
        choice.name = requestedName.empty() ? std::wstring(L"ARIAL") : std::wstring(requestedName);
    }
    choice.fallback = language.fallbackFont;
    // A negative or zero character set from the language becomes 0, which tells the caller to keep
    // the control's own.
    choice.characterSet = language.characterSet > 0 ? language.characterSet : 0;
    choice.tryFallback = language.isEnglish || language.fontName.empty();

    if (!base::EqualsNoCase(choice.name, L"SEGOE UI")) {
        // For names other than Segoe UI, a fallback that is empty or equal to the name is useless,
        // so Arial takes its place. With name ARIAL and no fallback the result is ARIAL with
        // fallback TAHOMA.
        if (choice.fallback.empty() || base::EqualsNoCase(choice.fallback, choice.name)) choice.fallback = L"ARIAL";
        if (base::EqualsNoCase(choice.name, L"ARIAL") && base::EqualsNoCase(choice.fallback, L"ARIAL")) {
            choice.fallback = L"TAHOMA";
        }
        return choice;
    }
    if (system.osMajor < 6 || !system.clearType) {
        choice.name = L"ARIAL";
        choice.fallback = L"TAHOMA";
    } else if (system.osMajor == 6 && system.osMinor == 0) {
        choice.name = L"Segoe UI";
        choice.fallback = L"ARIAL";
    } else if (semiboldWanted) {
        choice.name = L"Segoe UI Semibold";
        choice.fallback = L"Segoe UI";
    } else {
        choice.name = L"Segoe UI";
        choice.fallback = L"ARIAL";
    }
    return choice;
}

std::wstring CommandButtonCaption(std::wstring_view text) {
    std::wstring caption;
    caption.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            caption += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == L'&') {
            caption += L"&&";
            ++i;
        } else {
            caption += L"&&";
        }
    }
    return caption;
}

}  // namespace definition
