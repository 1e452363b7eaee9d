/*
 * Gives program windows their language fonts and Unicode captions. MakeLanguageFont starts from a
 * control's current LOGFONTW and applies ChooseControlFont's face and character set. It scales the
 * size by the screen DPI and gets the HFONT through the ControlFonts cache. It then reads back the
 * face GDI used and falls back to the chosen fallback face, then Arial, when the face is missing.
 * Captions go through WM_SETTEXT and WM_GETTEXT, and push buttons get CommandButtonCaption's text.
 */
#include "definition/language_controls.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "definition/language_selection.h"

namespace definition {
namespace {

LOGFONTW CurrentFont(HWND control) {
    auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    // A control drawn with the system font answers WM_GETFONT with null. The default GUI font then
    // supplies the description.
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW description{};
    ::GetObjectW(font, sizeof(description), &description);
    return description;
}

void SetFaceName(LOGFONTW& description, std::wstring_view name) {
    // Zeroing the whole array means no tail of a longer earlier name survives. It also makes equal
    // names compare byte-equal in FontFor. At most 31 characters are copied, leaving a terminator.
    std::wmemset(description.lfFaceName, L'\0', LF_FACESIZE);
    name.copy(description.lfFaceName, std::min<std::size_t>(name.size(), LF_FACESIZE - 1));
}

// Whether GDI took the face name asked for, or put another font in its place.
bool FontTookName(HFONT font, std::wstring_view name) {
    // Without a screen DC the font counts as not installed, which sends the caller to the
    // fallback.
    HDC screen = ::GetDC(nullptr);
    if (!screen) return false;
    // The previous object is selected back before the DC is released.
    HGDIOBJ previous = ::SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    int length = ::GetTextFaceW(screen, LF_FACESIZE, face);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return length > 0 && FontReadBackMeansInstalled(name, face);
}

}  // namespace

// The cache key is the raw bytes of the whole LOGFONTW. The cache owns the fonts through GdiObject
// and returns borrowed handles.
HFONT ControlFonts::FontFor(const LOGFONTW& description) {
    for (const Entry& entry : fonts_) {
        if (std::memcmp(&entry.description, &description, sizeof(description)) == 0) {
            return static_cast<HFONT>(entry.font.get());
        }
    }
    HFONT font = ::CreateFontIndirectW(&description);
    // A failed creation is not cached, and the control keeps its font.
    if (!font) return nullptr;
    fonts_.push_back({description, base::GdiObject(font)});
    return font;
}

FontRuleSystem CurrentFontRuleSystem(int osMajor, int osMinor) {
    FontRuleSystem system{osMajor, osMinor, false};
    // Windows 2000 and earlier have no ClearType.
    if (osMajor > 5 || (osMajor == 5 && osMinor >= 1)) {
        BOOL smoothing = FALSE;
        UINT type = 0;
        // clearType becomes true only when smoothing is on and its type is ClearType. It stays
        // false if either query fails.
        if (::SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0) && smoothing &&
            ::SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0)) {
            system.clearType = type == FE_FONTSMOOTHINGCLEARTYPE;
        }
    }
    return system;
}

HFONT MakeLanguageFont(ControlFonts& fonts, LOGFONTW description, const LanguageFontInfo& language, int pointSize,
                       bool semiboldWanted, std::wstring_view fontName, const FontRuleSystem& system) {
    const ControlFontChoice choice = ChooseControlFont(language, fontName, semiboldWanted, system);
    // A character set of 0 or less keeps the designed one.
    if (choice.characterSet > 0) description.lfCharSet = static_cast<BYTE>(choice.characterSet);
    if (pointSize > 0) {
        HDC screen = ::GetDC(nullptr);
        const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ::ReleaseDC(nullptr, screen);
        // A negative lfHeight asks for that character height. At 96 dpi, 9 points gives -12; at
        // 120 dpi it gives -15. Without a screen DC, 96 dpi is assumed.
        description.lfHeight = -::MulDiv(pointSize, dpi, 72);
    }
    SetFaceName(description, choice.name);
    HFONT font = fonts.FontFor(description);

    // The fallback is tried only when the choice allows it and GDI substituted another face. A
    // missing Segoe UI fallback leads to Arial. A failed creation along the way returns null.
    if (choice.tryFallback && font && !FontTookName(font, choice.name)) {
        SetFaceName(description, choice.fallback);
        font = fonts.FontFor(description);
        if (font && base::EqualsNoCase(choice.fallback, L"SEGOE UI") && !FontTookName(font, choice.fallback)) {
            SetFaceName(description, L"ARIAL");
            font = fonts.FontFor(description);
        }
    }
    return font;
}

void ApplyLanguageFont(HWND control, ControlFonts& fonts, const LanguageFontInfo& language, int pointSize,
                       bool semiboldWanted, std::wstring_view fontName, const FontRuleSystem& system) {
    HFONT font = MakeLanguageFont(fonts, CurrentFont(control), language, pointSize, semiboldWanted, fontName, system);
    if (font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool IsCommandButton(HWND window) {
    wchar_t className[16] = {};
    // A longer class name is cut to 15 characters and can then never equal "Button".
    if (!::GetClassNameW(window, className, 16) || !base::EqualsNoCase(className, L"Button")) return false;
    // BS_TYPEMASK isolates the button kind, so check boxes, radio buttons and group boxes are
    // excluded.
    const auto type = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void SetUnicodeCaption(HWND window, std::wstring_view text) {
    std::wstring caption = IsCommandButton(window) ? CommandButtonCaption(text) : std::wstring(text);
    ::SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
}

std::wstring GetUnicodeCaption(HWND window) {
    // The length excludes the terminator, hence the extra character. Resizing to the copied count
    // drops the terminator and copes with text that shrank in between.
    const auto length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = static_cast<int>(
        ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace definition
