/*
 * Gives the forms their shared pieces: language-aware fonts, the program icon, the question and
 * information pictures, the active form and hidden-key answers. LanguageFonts remembers the size,
 * boldness and underline asked for each control. It builds the fonts at the form's resolution and
 * builds them all again when the form reports a DPI change. AnswerHiddenKey turns a recognised key
 * into log and restore-point choices on the run.
 */
#include "ui/form_support.h"

#include "controls/picture.h"
#include "ui/hidden_keys.h"

namespace ui {

LanguageFonts::LanguageFonts(const ui::WindowedRun& s, controls::Form& form)
    : form_(form), language_(s.language.FontInfo()),
      system_(definition::CurrentFontRuleSystem(s.os.OsMajor, s.os.OsMinor)) {
    // Each DPI change of the form rebuilds every font applied so far.
    form.FollowDpi([this] { MakeAgain(); });
}

HFONT LanguageFonts::Make(const Size& size) {
    LOGFONTW designed{};
    // The points at the form's resolution, not the system's: the form may
    // stand on a screen of its own resolution.
    designed.lfHeight = -::MulDiv(size.points, form_.dpiY(), 72);
    designed.lfWeight = size.bold ? FW_BOLD : FW_NORMAL;
    designed.lfUnderline = size.underline ? TRUE : FALSE;
    designed.lfCharSet = DEFAULT_CHARSET;
    designed.lfQuality = DEFAULT_QUALITY;
    return definition::MakeLanguageFont(fonts_, designed, language_, 0, false, L"Arial", system_);
}

void LanguageFonts::Apply(HWND control, int pointSize, bool bold, bool underline) {
    const Size size{pointSize, bold, underline};
    // The size is recorded even when no font is made, so a later DPI change tries again. Applying
    // to the same control again replaces its earlier entry.
    applied_[control] = size;
    if (HFONT font = Make(size)) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void LanguageFonts::MakeAgain() {
    // Controls that have been destroyed since are skipped.
    for (const auto& [control, size] : applied_)
        if (::IsWindow(control))
            if (HFONT font = Make(size)) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HICON ProgramIcon(const ui::WindowedRun& s) { return ::LoadIconW(s.Instance, L"APPICO1"); }

controls::Pixels SignPicture(const ui::WindowedRun& s, Sign sign) {
    // OsMajor 6 or later picks the WIN7 pictures, otherwise the XP ones.
    const bool modern = s.os.OsMajor >= 6;
    const wchar_t* type = sign == Sign::Question ? (modern ? L"WIN7QUESTION" : L"XPQUESTION")
                                                 : (modern ? L"WIN7INFO" : L"XPINFO");
    const int id = sign == Sign::Question ? (modern ? 1 : 3) : (modern ? 2 : 4);
    if (auto picture = controls::LoadPictureResource(s.Instance, type, MAKEINTRESOURCEW(id))) return *picture;
    return {};
}

HWND ActiveFormWindow() {
    HWND active = ::GetActiveWindow();
    // Null unless the active window is a visible Form.
    return active && controls::Form::IsForm(active) && ::IsWindowVisible(active) ? active : nullptr;
}

bool AnswerHiddenKey(ui::WindowedRun& s, HWND owner, WPARAM key, bool alt) {
    const HiddenKeyFacts facts{s.InstallType == definition::InstallKind::Patch, s.ProgramName,
                               s.os.OsMajor, s.os.OsMinor};
    const std::optional<HiddenKeyRequest> request = HandleHiddenKey(owner, key, alt, facts);
    if (!request) return false;
    if (request->keepLog) {
        s.choices.keepLog = true;
        s.ShowLogAtExit = true;
    }
    // A true answer marks the restore point as requested; a false answer marks it as refused.
    if (request->restorePoint) {
        s.RestorePointRequested = *request->restorePoint;
        s.RestorePointRefused = !*request->restorePoint;
    }
    return true;
}

}  // namespace ui
