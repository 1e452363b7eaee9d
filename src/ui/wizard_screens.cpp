// The wizard's screens and what its buttons, link and keys do before the
// installation starts.
#include <algorithm>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/notices.h"
#include "base/text.h"
#include "engine/driver_phases.h"
#include "fileio/text_files.h"
#include "ui/dialogs.h"
#include "ui/notice.h"
#include "ui/wizard_form.h"
#include "ui/wizard_layout.h"

namespace ui {

using namespace wizard_ids;
using definition::LangString;

namespace {
// Colour of the change-folder link at rest; ChangeFolder and WM_MOUSEMOVE both set the link back
// to this value and repaint it.
constexpr COLORREF kLinkBlue = 16711680;
// Colour the link takes while WM_SETCURSOR reports the mouse over it; comparing against it lets
// repeated cursor messages skip the repaint.
constexpr COLORREF kLinkHover = 12583104;
}  // namespace

// Shows or hides the first screen's instructions, path and folder link; on show, SetCheckBoxes
// decides the shortcut and account boxes, while on hide all five of them are hidden here.
void Wizard::ShowFirstScreenControls(bool visible) {
    for (int id : {kInstructions, kMoreInstructions, kInstallPath}) Show(id, visible);
    // For a patch or upgrade whose UpgradeFolderMode is 2 or 3, the folder link stays hidden even
    // when the screen is shown; any other mode, or a plain install, shows it.
    const bool folderFixed = engine::phases::IsPatchOrUpgrade(s_) &&
                             (s_.UpgradeFolderMode == 2 || s_.UpgradeFolderMode == 3);
    Show(kChangeFolder, visible && !folderFixed);
    if (visible) {
        SetCheckBoxes();
    } else {
        for (int id : {kPrograms, kStartMenu, kDesktop, kAllUsers, kCurrentUser}) Show(id, false);
    }
}

// Hides every control used by any of the three screens or the finish state, so each Show*Screen
// method starts from a blank window and shows only its own set.
void Wizard::HideAllScreenControls() {
    ShowFirstScreenControls(false);
    for (int id : {kInfoText, kAgree, kDisagree, kFinish, kReadme, kReboot, kRestartLabel, kProgressThemed,
                   kProgressClassic, kPercent, kOk})
        Show(id, false);
    // The eight file-type boxes, kFileType1 to kFileType1 + 7; ShowSettingsScreen never shows more
    // than these.
    for (int i = 0; i < 8; ++i) Show(kFileType1 + i, false);
}

// Returns the wizard to its first-screen state from either later screen: clears both running
// flags, sets the agreement back to Disagree, unlocks Next and leaves Back hidden.
void Wizard::ResetObjectsToFirstScreen() {
    s_.InstallRunning = false;
    installing_ = false;
    StopAnimationPlayer();
    HideAllScreenControls();
    SetChecked(kAgree, false);
    SetChecked(kDisagree, true);
    nextLocked_ = false;
    Enable(kNext, true);
    ResetProgBar(false);
    // Captions and geometry are restored before the title and folder are set, because the settings
    // screen changes kInstructions' caption and moves it.
    SetWizardCaptions();
    ApplyGeometry();
    SetTitle(s_.FillLangText(LangString::WizardWelcome, ProductLabel(), L""));
    ShowFolder(realCaption_);
    ShowFirstScreenControls(true);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    PlaceButtons(1);
    Show(kBack, false);
    Show(kNext, true);
    Show(kCancel, true);
    Enable(kCancel, true);
    Focus(kNext);
    // GoNext, GoBack, ChooseAgreement and the folder-link click all decide what to do from this
    // value.
    whichScreen_ = 1;
    SetDefaultButton(kNext);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// Returns the information text: the inline DisclaimerText when no file is named, otherwise the
// file's content. A name with a colon or starting with two backslashes is used as is; any other
// name is joined to SetupFolder, so "lic.txt" becomes SetupFolder\lic.txt.
std::wstring Wizard::DisclaimerTextForScreen() {
    const std::wstring& file = s_.items.DisclaimerFile;
    if (file.empty()) return s_.items.DisclaimerText;
    std::wstring path = file.find(L':') != std::wstring::npos || base::StartsWithNoCase(file, L"\\\\")
                            ? file
                            : base::JoinPath(s_.SetupFolder, file);
    // A missing file and an unreadable one are both reported through base::Stop with
    // kExitInformationUnreadable, each with its own message.
    if (!base::FileExistsPlain(path)) {
        base::Stop(s_.notices,
                   L"Error: The license/disclaimer file specified for this language cannot be found. You cannot "
                   L"install this program.\r\n\r\nNote for developers: Make sure you are running your install from "
                   L"the created distribution file and are not trying to just run Setup.exe by itself away from "
                   L"the files it needs to operate.",
                   L"The license/disclaimer file cannot be found.", base::kExitInformationUnreadable);
    }
    std::wstring text;
    if (!ReadUnicodeTextLines(s_, path, text)) {
        base::Stop(s_.notices,
                   L"The file: " + path +
                       L" that contains information about the program cannot be accessed or is having trouble "
                       L"being read correctly.  You cannot install this program.",
                   L"The information file cannot be read.", base::kExitInformationUnreadable);
    }
    return text;
}

void Wizard::ShowInfoScreen() {
    whichScreen_ = 2;
    HideAllScreenControls();
    // A nonzero TextType picks the information title, filled with the program name; zero picks the
    // license title built by LicenceTitle.
    const LangString titleId = s_.items.TextType != 0 ? LangString::InformationTitle : LangString::LicenseAgreementTitle;
    std::wstring title = titleId == LangString::LicenseAgreementTitle
                             ? LicenceTitle(s_.LangText(titleId), s_.ProgramName)
                             : s_.FillLangText(titleId, s_.ProgramName, L"");
    SetTitle(title);
    KeepInfoTextBelowTitle();
    SetCaption(Control(kInfoText), DisclaimerTextForScreen());
    // Every visit starts at Disagree with Next locked, so coming back from the settings screen
    // asks for agreement again.
    SetChecked(kAgree, false);
    SetChecked(kDisagree, true);
    Show(kInfoText, true);
    Show(kAgree, true);
    Show(kDisagree, true);
    // Next is drawn disabled while locked in every look: a Next that looks
    // ready and does nothing leaves the user guessing why.
    nextLocked_ = true;
    Enable(kNext, false);
    PlaceButtons(2);
    Show(kBack, true);
    // Focus sits on Disagree and there is no default button until ChooseAgreement(true) makes Next
    // the default.
    Focus(kDisagree);
    SetDefaultButton(0);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void Wizard::ShowSettingsScreen() {
    whichScreen_ = 3;
    HideAllScreenControls();
    SetTitle(SettingsTitle(s_.ProgramName, s_.LangText(LangString::AdditionalSettings)));
    const auto& types = s_.FileTypeAssociations;
    if (!types.empty()) {
        SetCaption(Control(kInstructions), s_.LangText(LangString::AssociateFileTypes));
        Show(kInstructions, true);
        // Without scale 2 this gives 1320, with it 1540; a title ending lower wins, e.g. top 900
        // and height 700 give 1660.
        const int designed = 1200 + (scale_ == 2 ? 220 : 0) + 120;
        MoveTop(kInstructions, std::max(designed, PlaceOf(kTitle).top + PlaceOf(kTitle).height + 60));
        const int height = FitLabelHeight(kInstructions);
        // The boxes start right under the label's fitted height, so a longer caption pushes them
        // down.
        PlaceFileTypeBoxes(PlaceOf(kInstructions).top + height);
    }
    // Associations past the eighth get no box; with none, the label stays hidden and no box is
    // shown.
    for (std::size_t i = 0; i < types.size() && i < 8; ++i) {
        const int id = kFileType1 + static_cast<int>(i);
        SetChecked(id, true);
        Show(id, true);
    }
    Enable(kNext, true);
    PlaceButtons(3);
    Show(kBack, true);
    Focus(kNext);
    SetDefaultButton(kNext);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// Runs for the Agree and Disagree buttons; off the information screen it returns at once, so these
// buttons never unlock Next elsewhere.
void Wizard::ChooseAgreement(bool agree) {
    if (whichScreen_ != 2) return;
    // nextLocked_ is what GoNext tests on screen 2; the disabled button only shows that state.
    nextLocked_ = !agree;
    Enable(kNext, agree);
    if (agree) {
        Focus(kNext);
        SetDefaultButton(kNext);
    }
}

// Moves one screen forward, skipping screens turned off by showInfoScreen_ and
// showSettingsScreen_: with the info screen off and settings on, screen 1 goes straight to 3.
// Nothing happens while installing or finishing.
void Wizard::GoNext() {
    if (installing_ || finishing_) return;
    switch (whichScreen_) {
    case 1:
        if (showInfoScreen_) ShowInfoScreen();
        else if (showSettingsScreen_) ShowSettingsScreen();
        else StartInstallation();
        break;
    case 2:
        // Even when a Next command arrives while locked, screen 2 stays until Agree is chosen.
        if (nextLocked_) return;
        if (showSettingsScreen_) ShowSettingsScreen();
        else StartInstallation();
        break;
    case 3:
        StartInstallation();
        break;
    default:
        break;
    }
}

// From settings it goes to the information screen when that is on, otherwise to the first screen;
// from the information screen it goes to the first screen; on screen 1 it does nothing.
void Wizard::GoBack() {
    if (whichScreen_ == 3) {
        // The instructions go back to their place before another screen.
        SetWizardCaptions();
        ApplyGeometry();
        if (showInfoScreen_) {
            ShowInfoScreen();
            return;
        }
        ResetObjectsToFirstScreen();
    } else if (whichScreen_ == 2) {
        ResetObjectsToFirstScreen();
    }
}

void Wizard::GoCancel() {
    if (finishing_) return;
    // Trace: with OK visible, a previous code of 22 ends with 0 and a previous 5 ends with 5; with
    // OK hidden, the end uses kExitCancelled.
    const int previous = s_.ExitCode;
    s_.ExitCode = base::kExitCancelled;
    if (!installing_) {
        if (Visible(kOk)) {
            s_.ExitCode = previous == 22 ? 0 : previous;
            if (!s_.OpenUrlInstall.empty()) OpenWebPage(s_.OpenUrlInstall, s_.WindowsFolder);
        }
        s_.notices.End(s_.ExitCode);
    }
    // The installation takes the request at its next safe point; while the
    // records are being written a cancel is ignored.
    s_.ExitCode = previous;
    if (s_.CancelAllowed) cancelRequested_ = true;
}

void Wizard::ChangeFolder() {
    linkColour_ = kLinkBlue;
    Repaint(kChangeFolder);
    // An author's message that is only spaces is not shown.
    if (!base::Trim(s_.MsgOnFolderChange).empty()) MsgBoxCustom(s_, s_.MsgOnFolderChange);
    // The warning goes only to a non-administrator whose base folder differs from the per-user
    // one: fixed English text for English, otherwise the language string when it is not empty.
    if (!s_.IsAdmin && !s_.PerUserBaseFolder.empty() && !base::EqualsNoCase(s_.BaseFolder, s_.PerUserBaseFolder)) {
        const std::wstring warning = s_.LangText(LangString::DefaultFolderAdvised);
        if (s_.LanguageIsEnglish())
            MsgBoxCustom(s_, L"Because you are not an Administrator user, it is highly suggested that you install to "
                             L"the default folder.  If you choose a different folder, the installation may fail.");
        else if (!warning.empty())
            MsgBoxCustom(s_, warning);
    }
    std::wstring chosen;
    // A dismissed browser leaves the shown folder as it was; an empty choice falls back to
    // ProgramFolder.
    if (!BrowseForFolder(s_, hwnd(), chosen)) return;
    if (chosen.empty()) chosen = s_.ProgramFolder;
    if (!base::EqualsNoCase(chosen, s_.ProgramFolder) && !base::FolderExists(chosen) && s_.RunMode == definition::RunMode::Wizard) {
        // Declining leaves the shown folder unchanged; agreeing records folderCreationConfirmed_
        // before the new folder is shown.
        if (!AskCreateFolder(s_, hwnd())) return;
        folderCreationConfirmed_ = true;
    }
    ShowFolder(chosen);
}

void Wizard::OnCommand(int id, int notification) {
    // The link answers only on the first screen before installation; clicks at any other time are
    // swallowed here, not passed to the button switch.
    if (id == kChangeFolder && notification == STN_CLICKED) {
        if (whichScreen_ == 1 && !installing_) ChangeFolder();
        return;
    }
    if (notification != BN_CLICKED) return;
    switch (id) {
    case kNext: GoNext(); break;
    case kBack: GoBack(); break;
    case kCancel: GoCancel(); break;
    case kOk: PressOk(); break;
    case kAgree: ChooseAgreement(true); break;
    case kDisagree: ChooseAgreement(false); break;
    default: break;
    }
}

void Wizard::OnCloseRequest() {
    // The Cancel button is gone while the files are installed; the close
    // box and Alt+F4 are then the only way out, and they ask first.
    if (installing_) return AskToCancelInstallation();
    GoCancel();
}

void Wizard::OnEscape() {
    if (finishing_) return;
    // On the finish screen Esc leaves, as the close box does; before that
    // it would end the installation, so it asks first.
    if (installing_) return AskToCancelInstallation();
    // With OK visible (finish state) cancel leaves without asking; before installation
    // ConfirmCancel has to agree.
    if (!Visible(kOk) && !ConfirmCancel(s_)) return;
    GoCancel();
}

void Wizard::AskToCancelInstallation() {
    // While the records are written a cancel is refused without a word.
    if (!s_.CancelAllowed || askingToCancel_ || cancelRequested_) return;
    askingToCancel_ = true;
    const bool cancel = ConfirmCancel(s_);
    askingToCancel_ = false;
    if (cancel) GoCancel();
}

// Returns true only for messages it answered, with result filled in; for button hover it still
// returns false so the default cursor handling runs.
bool Wizard::OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (message) {
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wp));
        result = 1;
        return true;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == Control(kChangeFolder)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            if (linkColour_ != kLinkHover) {
                linkColour_ = kLinkHover;
                Repaint(kChangeFolder);
            }
            result = TRUE;
            return true;
        }
        if (installing_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            result = TRUE;
            return true;
        }
        // A picture button under the mouse shows its hover image.
        if (!TextButtons()) {
            // Moving straight from one picture button to another repaints the old one, so only one
            // shows its hover image.
            for (int id : {kNext, kBack, kCancel, kOk}) {
                if (reinterpret_cast<HWND>(wp) != Control(id) || hoverButton_ == id) continue;
                if (hoverButton_ != 0) Repaint(hoverButton_);
                hoverButton_ = id;
                Repaint(id);
            }
        }
        return false;
    // The wizard window gets WM_MOUSEMOVE only when the mouse is over its own area rather than a
    // control, so both hover states are cleared here.
    case WM_MOUSEMOVE:
        if (linkColour_ != kLinkBlue) {
            linkColour_ = kLinkBlue;
            Repaint(kChangeFolder);
        }
        if (hoverButton_ != 0) {
            Repaint(hoverButton_);
            hoverButton_ = 0;
        }
        return false;
    case controls::kKeyPreviewMessage:
        // Reports 1 when AnswerHiddenKey used the key, otherwise 0; lp equal to 1 is passed on as
        // its flag.
        result = AnswerHiddenKey(s_, hwnd(), wp, lp == 1) ? 1 : 0;
        return true;
    default:
        return false;
    }
}

}  // namespace ui
