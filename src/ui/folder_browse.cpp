// frmFolderBrowse: choosing the installation folder.  The system's folder
// tree is captured into the dialog; the dialog adds the drive list, a text
// box with the folder and "Restore Default".
//
// The tree, the drive list and the text box report each other's changes,
// so the dialog keeps them from firing back and forth: InitFiring and
// dontrefire, and for four seconds after the dialog itself moved the tree
// the tree's own reports do not overwrite the text box.
#include <cwctype>

#include "base/text.h"
#include "controls/folder_capture.h"
#include "controls/form.h"
#include "ui/dialogs.h"
#include "ui/form_support.h"
#include "ui/notice.h"

namespace ui {

namespace {

enum : int { kDrives = 100, kCapture, kText, kRestore, kCancelButton, kOkButton };
// This timer ends the four-second guard that follows a reload of the tree made by the dialog.
constexpr UINT_PTR kRefireTimer = 1;
// Posted from Run, so Activate runs only once the capture's message loop is dispatching.
constexpr UINT kActivate = WM_APP + 1;

class FolderBrowse final : public controls::Form {
public:
    FolderBrowse(ui::WindowedRun& s, HWND owner) : Form(s.events, s.Instance), s_(s), fonts_(s, *this) {
        using definition::LangString;
        controls::FormOptions options;
        options.kind = controls::FormKind::Window;
        options.caption = s.LangText(LangString::SelectFolder);
        options.outerWidthTwips = 6855;
        options.outerHeightTwips = 4470;
        options.closeBox = false;
        options.owner = owner;
        options.icon = ProgramIcon(s);
        CreateForm(options);
        SetCaption(hwnd(), options.caption);
        Add(L"ComboBox", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, kDrives, {120, 120, 3255, 2400});
        Add(L"Static", WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, kCapture, {120, 600, 6615, 2655});
        AddTextBox(kText, {120, 3360, 6615, 375}, false, false, false);
        AddButton(kRestore, {120, 3840, 2895, 495});
        AddButton(kCancelButton, {3360, 3840, 1695, 495});
        AddButton(kOkButton, {5160, 3840, 1575, 495});
        SetColours(kText, 12582912, controls::kDefaultColour);
        SetCaption(Control(kRestore), s.LangText(LangString::RestoreDefault));
        SetCaption(Control(kCancelButton), s.LangText(LangString::Cancel));
        SetCaption(Control(kOkButton), s.LangText(LangString::Ok));
        GiveAccessKeys({{kOkButton, L'O'}, {kCancelButton, L'C'}, {kRestore, L'R'}});
        // The system's folder dialog runs the message loop while this form
        // is open: its controls take their keys (Tab, Enter on the path,
        // Esc) to the form themselves.
        for (int id : {kDrives, kText, kRestore, kCancelButton, kOkButton}) controls::HandKeysToForm(Control(id));
        const bool mode0 = s.language.FontMode() == 0;
        // Buttons are 12 points, except in font mode 0 when HiResolutionScale is neither 1 nor 3,
        // where they are 10.
        const int buttons = mode0 ? (s.HiResolutionScale == 1 || s.HiResolutionScale == 3 ? 12 : 10) : 12;
        fonts_.Apply(Control(kRestore), mode0 ? 10 : 12);
        fonts_.Apply(Control(kCancelButton), buttons);
        fonts_.Apply(Control(kOkButton), buttons);
        fonts_.Apply(Control(kText), mode0 ? 10 : 12);
        fonts_.Apply(Control(kDrives), 10);
        // Restore Default stays hidden until the text box differs from the program folder.
        Show(kRestore, false);
        FillDrives();
        SetDefaultButton(kOkButton);
        CentreOnScreen();
    }

    // Cancelled stays true unless Confirm clears it. InitFiring makes the tree's reports ignored
    // until Activate, and again during a guard. dontrefire makes the next drive-list change be
    // skipped once.
    bool Cancelled = true;
    bool ChangeTheFolder = false;
    bool InitFiring = true;
    bool dontrefire = false;
    std::wstring SelectedFolder() const { return base::TrimmedCopy(Text(kText)); }

    // The capture runs the message loop until Confirm or CancelDialog closes it. The timer and
    // form are then cleaned up, and any exception the loop held back is rethrown.
    void Run(HWND owner) {
        ShowModeless();
        ::PostMessageW(hwnd(), kActivate, 0, 0);
        capture_.Run(owner, Control(kCapture), s_.BaseFolder, [this](const std::wstring& path) { TreeChanged(path); });
        ::KillTimer(hwnd(), kRefireTimer);
        Hide();
        loop().RethrowPending();
    }

private:
    void FillDrives() {
        wchar_t buffer[512] = {};
        // Asking for 511 characters keeps room for the final terminator. Each entry, such as
        // "c:\", adds only its first two characters, upper-cased as "C:". A failed call adds
        // nothing.
        const DWORD length = ::GetLogicalDriveStringsW(511, buffer);
        for (const wchar_t* drive = buffer; length && *drive; drive += wcslen(drive) + 1) {
            std::wstring name(drive, 2);
            ::SendMessageW(Control(kDrives), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(base::UpperCase(name).c_str()));
        }
    }

    wchar_t DriveLetter() const {
        const auto index = ::SendMessageW(Control(kDrives), CB_GETCURSEL, 0, 0);
        // No selection gives 0.
        if (index < 0) return 0;
        wchar_t text[8] = {};
        ::SendMessageW(Control(kDrives), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text[0];
    }

    void SelectDrive(wchar_t letter) {
        const wchar_t name[3] = {static_cast<wchar_t>(std::towupper(letter)), L':', 0};
        const auto index = ::SendMessageW(Control(kDrives), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(name));
        // A letter that is not in the list leaves the selection as it was; previousDrive_ follows
        // whatever is now selected.
        if (index >= 0) ::SendMessageW(Control(kDrives), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        previousDrive_ = DriveLetter();
    }

    wchar_t HomeDriveLetter() const {
        if (!s_.BaseFolder.empty()) return s_.BaseFolder[0];
        // The base folder's drive is used first, then the Windows folder's drive, then C.
        return s_.WindowsFolder.empty() ? L'C' : s_.WindowsFolder[0];
    }

    void Activate() {
        dontrefire = true;
        SelectDrive(HomeDriveLetter());
        SetText(kText, s_.ProgramFolder);
        Show(kRestore, false);
        dontrefire = false;
        // From here on, the tree's reports reach the text box.
        InitFiring = false;
        Focus(kText);
    }

    void StartRefireGuard() { ::SetTimer(hwnd(), kRefireTimer, 4000, nullptr); }

    void TreeChanged(const std::wstring& path) {
        // A path that starts with a space never changes the drive list. For example, "E:\Data"
        // while "C:" is selected sets the text and moves the list to "E:". dontrefire makes the
        // list's own change report be skipped.
        if (InitFiring || path.empty()) return;
        SetText(kText, path);
        if (path[0] != L' ' && std::towupper(path[0]) != std::towupper(DriveLetter())) {
            dontrefire = true;
            SelectDrive(path[0]);
        }
    }

    void DriveChanged() {
        // A change the dialog made itself is consumed once and ignored.
        if (dontrefire) {
            dontrefire = false;
            return;
        }
        const wchar_t letter = DriveLetter();
        const std::wstring root = std::wstring(1, letter) + L":\\";
        // A drive without a disk, or one that cannot be reached, is left alone.
        if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) {
            dontrefire = true;
            SelectDrive(previousDrive_);
            dontrefire = false;
            return;
        }
        previousDrive_ = letter;
        // Returning to the base folder's drive restores the program folder under the guard; any
        // other drive reloads the tree at its root, for example "D:\".
        if (!s_.BaseFolder.empty() && base::EqualsNoCase(s_.BaseFolder.substr(0, 2), root.substr(0, 2))) {
            InitFiring = true;
            SetText(kText, s_.ProgramFolder);
            StartRefireGuard();
            capture_.Reload(s_.BaseFolder);
        } else {
            capture_.Reload(root.substr(0, 2) + L"\\");
        }
    }

    void RestoreDefault() {
        InitFiring = true;
        dontrefire = true;
        SelectDrive(HomeDriveLetter());
        SetText(kText, s_.ProgramFolder);
        StartRefireGuard();
        capture_.Reload(s_.BaseFolder);
        // dontrefire is set again at the end, so the next drive-list change is skipped until the
        // timer clears the flags.
        dontrefire = true;
    }

    void Confirm() {
        ::KillTimer(hwnd(), kRefireTimer);
        // An empty or blank folder keeps the dialog open.
        if (SelectedFolder().empty()) {
            MsgBoxCustom(s_, L"You must select a folder.");
            return;
        }
        ChangeTheFolder = true;
        Cancelled = false;
        capture_.Close();
    }

    void CancelDialog() {
        ::KillTimer(hwnd(), kRefireTimer);
        // Cancelled is left as it was, so it stays true unless Confirm ran before.
        ChangeTheFolder = false;
        capture_.Close();
    }

    void OnCommand(int id, int notification) override {
        if (id == kText && notification == EN_CHANGE) {
            // The comparison is exact, so a difference only in case also shows Restore Default.
            // Nothing here hides the button again.
            if (!s_.ProgramFolder.empty() && Text(kText) != s_.ProgramFolder) Show(kRestore, true);
        } else if (id == kDrives && notification == CBN_SELCHANGE) {
            DriveChanged();
        } else if (notification == BN_CLICKED) {
            if (id == kOkButton) Confirm();
            else if (id == kCancelButton) CancelDialog();
            else if (id == kRestore) RestoreDefault();
        }
    }

    // The form has no close box, but any close request still cancels.
    void OnCloseRequest() override { CancelDialog(); }

    bool OnMessage(UINT message, WPARAM wp, LPARAM, LRESULT& result) override {
        if (message == kActivate) {
            Activate();
            result = 0;
            return true;
        }
        // When the four-second guard ends, both flags are cleared and the timer is stopped.
        if (message == WM_TIMER && wp == kRefireTimer) {
            dontrefire = false;
            InitFiring = false;
            ::KillTimer(hwnd(), kRefireTimer);
            result = 0;
            return true;
        }
        return false;
    }

    ui::WindowedRun& s_;
    LanguageFonts fonts_;
    controls::FolderCapture capture_;
    wchar_t previousDrive_ = 0;
};

}  // namespace

bool BrowseForFolder(ui::WindowedRun& s, HWND owner, std::wstring& selected) {
    FolderBrowse dialog(s, owner);
    dialog.Run(owner);
    // The system dialog moved into the panel no longer knows its owner, so
    // the wizard is given back its input here.
    ::EnableWindow(owner, TRUE);
    ::SetForegroundWindow(owner);
    if (dialog.Cancelled) return false;
    // The answer is the trimmed text without its trailing backslash.
    selected = base::WithoutTrailingBackslash(dialog.SelectedFolder());
    return true;
}

}  // namespace ui
