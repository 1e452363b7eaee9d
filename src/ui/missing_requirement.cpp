/*
 * Shows a modal dialog that names a missing component and offers one action chosen by
 * offer.action: its web page, the download helper, or the package's installers. The constructor
 * builds every control, applies fonts and colours, then FillTexts shows the one matching action
 * button and may compact the form. Clicks and closing go to the prerequisites routines through the
 * shared RequirementContext. On Windows major version 6 and above, the area above the buttons is
 * painted as a white band.
 */
#include "ui/missing_requirement.h"

#include "base/text.h"
#include "controls/elevation_shield.h"
#include "engine/run_program.h"
#include "prerequisites/requirement_actions.h"
#include "prerequisites/requirement_state.h"
#include "ui/dialogs.h"
#include "ui/form_support.h"

namespace ui {

namespace {

using definition::LangString;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTitleRed = 128;  // dark red as a colour value (0x00BBGGRR)
constexpr int kWidth = 7035;
// This is 660 less than the full height, the same as the third line's height.
constexpr int kCompactHeight = 3810;
constexpr int kFullHeight = 4470;
constexpr int kLine3Top = 2520;
constexpr int kFullButtonTop = 3360;

class MissingRequirementForm final : public controls::Form {
public:
    MissingRequirementForm(ui::WindowedRun& s, prerequisites::RequirementContext& c,
                           const prerequisites::RequirementOffer& offer)
        : Form(s.events, s.Instance), s_(s), c_(c), fonts_(s, *this), action_(offer.action) {
        controls::FormOptions options;
        options.caption = s.LangText(LangString::MissingRequirement);
        options.outerWidthTwips = kWidth;
        options.outerHeightTwips = kFullHeight;
        options.owner = ActiveFormWindow();
        options.icon = ProgramIcon(s);
        CreateForm(options);
        SetCaption(hwnd(), options.caption);
        // The labels take a white background only where the band is painted.
        band_ = s.os.OsMajor >= 6;
        AddLabel(kTitle, {240, 120, 6420, 360});
        AddLabel(kLine1, {240, 600, 6420, 600});
        AddLabel(kLine2, {240, 1260, 6420, 1140});
        AddLabel(kLine3, {240, kLine3Top, 6420, 660});
        // The web-page and install buttons share one place, and FillTexts shows just one of them.
        AddButton(kWebPage, {240, kFullButtonTop, 3135, 495});
        AddButton(kInstall, {240, kFullButtonTop, 3135, 495});
        AddButton(kCancel, {4800, kFullButtonTop, 1935, 495});
        ApplyFonts();
        for (int id : {kTitle, kLine1, kLine2, kLine3})
            SetColours(id, id == kTitle ? kTitleRed : controls::kDefaultColour, band_ ? kWhite : controls::kDefaultColour);
        FillTexts(offer);
        // Wrapping comes after FillTexts, so it works on the final texts.
        for (int id : {kLine1, kLine2, kLine3}) WrapLabel(id);
        CentreOnScreen();
    }

private:
    enum : int { kTitle = 100, kLine1, kLine2, kLine3, kWebPage, kInstall, kCancel };

    void ApplyFonts() {
        // title, line 1, lines 2 and 3, Cancel, the action buttons
        static constexpr int kSizes[3][4] = {{11, 11, 10, 10}, {12, 12, 11, 11}, {12, 12, 12, 12}};
        const int mode = std::clamp(s_.language.FontMode(), 0, 2);
        const int* size = kSizes[mode];
        fonts_.Apply(Control(kTitle), size[0], true, true);
        fonts_.Apply(Control(kLine1), size[1], true);
        fonts_.Apply(Control(kLine2), size[2]);
        fonts_.Apply(Control(kLine3), size[2]);
        fonts_.Apply(Control(kCancel), size[3]);
        // Both action buttons are bold, 11 points in mode 0 and 12 otherwise.
        fonts_.Apply(Control(kWebPage), mode == 0 ? 11 : 12, true);
        fonts_.Apply(Control(kInstall), mode == 0 ? 11 : 12, true);
    }

    void FillTexts(const prerequisites::RequirementOffer& offer) {
        const std::wstring& name = s_.RequirementName;
        SetCaption(Control(kTitle), s_.FillLangText(LangString::InformationTitle, s_.ProgramName, L""));
        // Language series above 29999, and Japanese, get the plain Cancel text. Others get the
        // cancel-install text.
        const bool plainCancel = s_.language.SeriesNumber() > 29999 || base::EqualsNoCase(s_.LanguageName(), L"JAPANESE");
        SetCaption(Control(kCancel), s_.LangText(plainCancel ? LangString::Cancel : LangString::CancelInstall));
        SetCaption(Control(kLine1), s_.FillLangText(LangString::RequirementNeeded, name, L""));
        Show(kWebPage, action_ == prerequisites::kActionWebPage);
        Show(kInstall, action_ != prerequisites::kActionWebPage);
        if (action_ == prerequisites::kActionWebPage) {
            SetCaption(Control(kWebPage), s_.LangText(LangString::GoToDownloadPage));
            SetCaption(Control(kLine2), s_.LangText(LangString::DownloadFromWebPageExplained));
            SetCaption(Control(kLine3), s_.LangText(LangString::EndsWhenWebPageOpens));
        } else if (action_ == prerequisites::kActionHelper) {
            std::wstring caption = s_.LangText(LangString::DownloadAndInstall);
            base::ReplaceAllNoCase(caption, L"&", L"&&");  // the ampersand is shown, not a mnemonic
            SetCaption(Control(kInstall), caption);
            SetCaption(Control(kLine2), s_.LangText(LangString::DownloadAndInstallExplained));
            // The helper keeps its third line only when the download may take longer. Otherwise
            // the form is compacted.
            if (s_.RequirementLongerWait) SetCaption(Control(kLine3), s_.LangText(LangString::DownloadTakesMinutes));
            else Compact();
        } else {
            SetCaption(Control(kInstall), s_.LangText(LangString::StartInstall));
            SetCaption(Control(kLine2), s_.LangText(LangString::StartComponentInstall));
            // The installers case always uses plain Cancel, overriding the choice above.
            SetCaption(Control(kCancel), s_.LangText(LangString::Cancel));
            Compact();
        }
        // The shield marks the install button when the offer asks for it.
        if (offer.showShield) controls::SetElevationShield(Control(kInstall), true);
        GiveAccessKeys({{kInstall, L'I'}, {kWebPage, L'G'}, {kCancel, L'C'}});
    }

    // Without a third line the band ends above it and the buttons move up.
    void Compact() {
        SetText(kLine3, L"");
        Show(kLine3, false);
        bandBottom_ = kLine3Top;
        // The buttons move to 2520 + 180 = 2700, and the band stops at 2520 instead of 3180.
        for (int id : {kWebPage, kInstall, kCancel}) MoveTop(id, kLine3Top + 180);
        SetOuterSizeTwips(kWidth, kCompactHeight);
    }

    void OnCommand(int id, int notification) override {
        if (notification != BN_CLICKED) return;
        // A web-page click runs its path, and the form then returns without hiding here.
        if (id == kWebPage) prerequisites::FollowWebPagePath(c_, launcher_);
        // The Cancel button passes false, while the close box passes true.
        if (id == kCancel) prerequisites::CancelRequirement(c_, false);
        if (id != kInstall) return;
        // Hidden first, so that a second click cannot start a second run.
        Show(kInstall, false);
        Show(kCancel, false);
        // Pumping lets the hidden buttons repaint before the long install call blocks.
        loop().Pump();
        if (action_ == prerequisites::kActionInstallers) {
            const std::wstring installing =
                base::TrimmedCopy(s_.FillLangText(LangString::InstallingProduct, L"", L""));
            // Text without a period is joined with " - ", and text with a period only with a
            // space. Example: "Installing" becomes "Installing - " plus the please-wait text.
            SetCaption(Control(kLine2), installing + (installing.find(L'.') == std::wstring::npos ? L" - " : L" ") +
                                            s_.LangText(LangString::PleaseWait));
            // While busy_ is set, OnMessage keeps the wait cursor over the form.
            busy_ = true;
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            prerequisites::InstallWithInstallers(c_, launcher_);
            busy_ = false;
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        } else {
            prerequisites::InstallWithHelper(c_, launcher_);
        }
        // The form is hidden after either install path returns.
        Hide();
    }

    void OnCloseRequest() override { prerequisites::CancelRequirement(c_, true); }
    // Esc would end the installation: it asks first.
    void OnEscape() override {
        if (ConfirmCancel(s_)) OnCloseRequest();
    }

    bool OnMessage(UINT message, WPARAM wp, LPARAM, LRESULT& result) override {
        // The wait cursor is forced only during an installers run.
        if (message == WM_SETCURSOR && busy_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            result = TRUE;
            return true;
        }
        if (message != WM_ERASEBKGND) return false;
        HDC dc = reinterpret_cast<HDC>(wp);
        RECT client;
        ::GetClientRect(hwnd(), &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        if (band_) {
            RECT band = client;
            band.bottom = ToPixelsY(bandBottom_);
            ::FillRect(dc, &band, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        }
        result = 1;
        return true;
    }

    ui::WindowedRun& s_;
    prerequisites::RequirementContext& c_;
    // Starts the component's installers or its web page.
    engine::RunLauncher launcher_{s_};
    LanguageFonts fonts_;
    int action_;
    bool band_ = true;
    bool busy_ = false;
    int bandBottom_ = kFullButtonTop - 180;
};

}  // namespace

void MissingRequirementDialog::Show(prerequisites::RequirementContext& c,
                                    const prerequisites::RequirementOffer& offer) {
    // The form lives only for this call, owned by the active form window.
    MissingRequirementForm form(s_, c, offer);
    form.ShowModal(ActiveFormWindow());
}

}  // namespace ui
