// The wizard from Next on its last screen to the end of the run: the
// folder, the install driver with its progress, the finish screen, and
// Cancel while the installation runs.
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text.h"
#include "controls/animation_player.h"
#include "definition/command_line.h"
#include "engine/install_run.h"
#include "engine/install_start.h"
#include "engine/user_launch.h"
#include "machine/shell_folders.h"
#include "prerequisites/restart.h"
#include "engine/well_known_folders.h"
#include "ui/dialogs.h"
#include "ui/notice.h"
#include "ui/wizard_form.h"

namespace ui {

using namespace wizard_ids;
using definition::LangString;

namespace {

// ITaskbarList3's two calls that the progress needs, by their places in the
// interface (the XP headers do not declare it).
struct TaskbarList3Vtbl {
    void* unused[9];  // IUnknown, ITaskbarList and ITaskbarList2 calls
    HRESULT(STDMETHODCALLTYPE* SetProgressValue)(void*, HWND, ULONGLONG, ULONGLONG);
    HRESULT(STDMETHODCALLTYPE* SetProgressState)(void*, HWND, int);
};

void TaskbarProgress(void* taskbar, HWND window, int value, int maximum) {
    if (!taskbar) return;
    auto* vtbl = *static_cast<TaskbarList3Vtbl**>(taskbar);
    if (maximum < 0) vtbl->SetProgressState(taskbar, window, 0);
    else vtbl->SetProgressValue(taskbar, window, static_cast<ULONGLONG>(value), static_cast<ULONGLONG>(maximum));
}

// Started without waiting; a program that cannot be started must not hold
// the end of the run on a system error box.  It outlives the setup, so it
// runs in a folder of its own choosing, never in the one the setup was
// started from (a one-file package's unpacked folder is removed as the
// setup ends, and a program's current folder cannot be).
void Launch(const std::wstring& file, const std::wstring& arguments, const std::wstring& workingFolder) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.lpDirectory = workingFolder.c_str();
    info.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExW(&info);
}

void StartProgram(const std::wstring& commandLine, const std::wstring& windowsFolder) {
    std::wstring file = base::TrimmedCopy(commandLine);
    if (base::EndsWithNoCase(file, L".TXT")) {
        const std::wstring notepad = base::JoinPath(windowsFolder, L"notepad.exe");
        Launch(notepad, L"\"" + file + L"\"", windowsFolder);
        return;
    }
    std::wstring arguments;
    if (!file.empty() && file.front() == L'"') {
        const std::size_t close = file.find(L'"', 1);
        if (close != std::wstring::npos) {
            arguments = base::TrimmedCopy(file.substr(close + 1));
            file = file.substr(1, close - 1);
        }
    }
    // A document or program runs in its own folder; a web address, in the Windows folder.
    const std::size_t slash = file.rfind(L'\\');
    const std::wstring own = slash == std::wstring::npos ? L"" : file.substr(0, slash);
    Launch(file, arguments, base::FolderExists(own) ? own : windowsFolder);
}

}  // namespace

void Wizard::Advance() {
    if (!progressBar_) return;
    if (!span_.IsOpen()) {
        UpdateProgBar();
        return;
    }
    // The span's last step puts the bar where its steps would have.
    ShowSpanProgress(span_.Step() ? span_.Steps() : span_.StepsWorth());
    loop().Pump();
}

void Wizard::ShowStatus(std::wstring_view text) {
    SetTitle(text.empty() ? s_.FillLangText(LangString::InstallingProduct, s_.ProgramName, L"") + L"\r\n" +
                                s_.LangText(LangString::PleaseWait)
                          : std::wstring(text));
    loop().Pump();
}

void Wizard::UpdateProgBar() {
    if (classicBar_) controls::StepClassicBar(classic_);
    else themedValue_ = controls::StepThemedBar(themedValue_, 100, 5);
    ShowBarValue();
    loop().Pump();
}

void Wizard::ShowBarValue() {
    int value;
    if (classicBar_) {
        value = classic_.value;
        Repaint(kProgressClassic);
    } else {
        value = themedValue_;
        ::SendMessageW(Control(kProgressThemed), PBM_SETPOS, static_cast<WPARAM>(value), 0);
        SetText(kPercent, std::to_wstring(value) + L"%");
    }
    if (s_.ShowTaskProgressBar && progressBar_) TaskbarProgress(taskbar_, hwnd(), value, 100);
}

void Wizard::ResetProgBar(bool resetAtEnd) {
    span_.Close();
    if (!resetAtEnd) {
        themedValue_ = 0;
        classic_ = {};
        if (hwnd()) {
            ::SendMessageW(Control(kProgressThemed), PBM_SETPOS, 0, 0);
            SetText(kPercent, L"0%");
            Repaint(kProgressClassic);
        }
    }
    if (hwnd()) TaskbarProgress(taskbar_, hwnd(), 0, -1);
}

void Wizard::StartInstallation() {
    whichScreen_ = 4;
    HideAllScreenControls();
    Show(kBack, false);
    Show(kNext, false);
    PlaceButtons(4);
    loop().Pump();

    if (showSettingsScreen_) {
        s_.choices.associationsOff.assign(s_.FileTypeAssociations.size(), false);
        for (std::size_t i = 0; i < s_.FileTypeAssociations.size() && i < 8; ++i)
            s_.choices.associationsOff[i] = !Checked(kFileType1 + static_cast<int>(i));
    }
    std::wstring folder = realCaption_;
    installing_ = true;
    const auto confirmNewFolder = [this] { return folderCreationConfirmed_ || AskCreateFolder(s_, hwnd()); };
    if (!engine::PrepareInstallFolder(s_, folder, confirmNewFolder)) {
        ResetObjectsToFirstScreen();
        return;
    }
    Show(kCancel, false);
    if (engine::VersionStaysInFolder(s_, folder)) {
        ResetObjectsToFirstScreen();
        return;
    }
    s_.InstallFolder = folder;
    if (progressBar_) {
        Show(classicBar_ ? kProgressClassic : kProgressThemed, true);
        Show(kPercent, !classicBar_);
    }
    if (animation_) {
        Show(kAnimation, true);
        controls::PlayAnimation(Control(kAnimation), base::JoinPath(s_.TempFolder, L"KVXTEMP.GIF"));
    }
    const DWORD start = ::GetTickCount();
    ShowStatus(L"");
    if (s_.ShowLinkChangeOption) {
        const auto specialFolder = [](int csidl) { return machine::SpecialFolder(csidl); };
        if (s_.items.LinkScope == L"ALL" && !Checked(kAllUsers)) definition::ChangeLinkScope(s_.items, 1, specialFolder);
        if (s_.items.LinkScope == L"USER" && !Checked(kCurrentUser)) definition::ChangeLinkScope(s_.items, 2, specialFolder);
    }
    // The shortcut phase follows the boxes as the user left them.
    s_.choices.programs.ticked = Checked(kPrograms);
    s_.choices.startMenu.ticked = Checked(kStartMenu);
    s_.choices.desktop.ticked = Checked(kDesktop);
    s_.InstallRunning = true;
    s_.frontEnd = this;
    cancelRequested_ = false;
    if (engine::RunInstall(s_, base::kExitWizardError) == engine::InstallOutcome::SentBack) {
        // The user chooses again: the refusal's exit code must not outlive
        // it, or a later successful installation would end with it.  The
        // driver wrote the chosen folder into the install items and the
        // rollback removed the folders made for it; the second half of the
        // start-up reads the items afresh, so the next folder is the one used.
        s_.ExitCode = base::kExitSuccess;
        s_.reloadItems(s_);
        ResetObjectsToFirstScreen();
        return;
    }
    WaitMinimumDisplayTime(start);
    StopAnimationPlayer();
    ResetProgBar(true);
    for (int id : {kProgressThemed, kProgressClassic, kPercent}) Show(id, false);
    s_.notices.CloseLog();
    s_.notices.FinishLog();
    s_.InstallRunning = false;
    installing_ = false;

    if (definition::HasSwitch(s_.CommandLine, L"/NOINSTSUCCESSMSG") || !s_.ShowSuccessful) engine::EndWithoutFinishScreen(s_);
    ShowFinishScreen();
}

void Wizard::WaitMinimumDisplayTime(DWORD startTicks) {
    const engine::MinimumDisplay display = engine::MinimumDisplayTime(s_, ::GetTickCount() - startTicks, progressBar_);
    if (display.waitMs != 0) s_.waits->Wait(display.waitMs);
    if (display.finalStep) {
        UpdateProgBar();
        s_.waits->Wait(1000);
    }
}

void Wizard::StopAnimationPlayer() {
    if (!animation_) return;
    controls::StopAnimation(Control(kAnimation));
    Show(kAnimation, false);
}

void Wizard::ShowFinishScreen() {
    Show(kCancel, false);
    Place(kOk, ButtonPlace(kNext, 4));
    Show(kOk, true);
    Enable(kOk, true);
    if (s_.RestartWanted()) {
        Show(kRestartLabel, true);
        Show(kReboot, true);
        SetChecked(kReboot, false);
    } else {
        if (!s_.OpenProgram.empty()) {
            SetChecked(kFinish, s_.OpenProgramChecked);
            Show(kFinish, true);
        }
        if (!s_.OpenReadme.empty()) {
            SetChecked(kReadme, s_.OpenReadmeChecked);
            Show(kReadme, true);
        }
    }
    SetTitle(s_.FillLangText(LangString::ProductInstalled, ProductLabel(), L""));
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    SetDefaultButton(kOk);
    Focus(kOk);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void Wizard::PressOk() {
    if (finishing_) return;
    if (!base::Trim(s_.MsgOnSuccessEnd).empty()) MsgBoxCustom(s_, s_.MsgOnSuccessEnd);
    if (Visible(kReboot) && !Checked(kReboot)) {
        ::ShowWindow(hwnd(), SW_HIDE);
        prerequisites::RestartComputer(s_.os);
    }
    if (Visible(kFinish) && Checked(kFinish)) engine::OpenAsUser(s_, s_.OpenProgram);
    if (Visible(kReadme) && Checked(kReadme) && !engine::OpenReadmeAsUser(s_, s_.OpenReadme))
        StartProgram(s_.OpenReadme, s_.WindowsFolder);
    if (!s_.OpenUrlInstall.empty()) OpenWebPage(s_.OpenUrlInstall, s_.WindowsFolder);
    if (!Visible(kReboot)) {
        finishing_ = true;
        Enable(kOk, false);
    }
    s_.notices.End(s_.ExitCode);
}

bool Wizard::CancelRequested() const { return cancelRequested_; }

void Wizard::Cancelled(const std::wstring& message) {
    Show(kCancel, false);
    Enable(kCancel, false);
    StopAnimationPlayer();
    MsgBoxCustom(s_, message);
}

bool Wizard::AskClosePrograms(const std::wstring& programs) { return ui::AskClosePrograms(s_, programs); }

}  // namespace ui
