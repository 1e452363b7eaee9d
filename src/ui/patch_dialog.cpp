#include "ui/patch_dialog.h"

#include <memory>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "engine/install_run.h"
#include "engine/patch_record.h"
#include "prerequisites/restart.h"
#include "session/command_line.h"
#include "session/exit.h"
#include "session/log.h"
#include "session/return_error.h"
#include "ui/dialogs.h"
#include "ui/install_msg.h"
#include "ui/notice.h"
#include "ui/wizard.h"

namespace ui {

namespace {

using definition::LangString;

enum : int { kTitle = 100, kDescriptionTitle, kInfo, kInstructions, kCancel, kNext };

constexpr COLORREF kDarkBlue = 12582912;
constexpr controls::TwipsRect kNextPlace{6240, 3360, 1695, 495};

}  // namespace

PatchDialog::PatchDialog(session::Session& s) : Form(s.events, s.Instance), s_(s), fonts_(s) {}

void PatchDialog::SetPatchCaptions() {
    const bool mode0 = s_.RunMode == 0;
    fonts_.Apply(Control(kTitle), 16, true);
    fonts_.Apply(Control(kDescriptionTitle), mode0 ? 10 : 12, true, true);
    fonts_.Apply(Control(kInfo), mode0 ? 10 : 12);
    fonts_.Apply(Control(kInstructions), 12);
    fonts_.Apply(Control(kCancel), mode0 ? 11 : 12, true);
    fonts_.Apply(Control(kNext), mode0 ? 11 : 12, true);
    SetCaption(Control(kDescriptionTitle), s_.LangText(LangString::Description));
    SetCaption(Control(kCancel), s_.LangText(LangString::Cancel));
    SetCaption(Control(kNext), s_.LangText(LangString::Next) + L" >");
}

bool PatchDialog::PatchInstalled() {
    const std::wstring name = s_.ProgramName + s_.VersionSuffix;
    const std::wstring key = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\" + name;
    const auto exists = [&key](HKEY root) {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY opened = nullptr;
            if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &opened) == ERROR_SUCCESS) {
                ::RegCloseKey(opened);
                return true;
            }
        }
        return false;
    };
    if ((s_.InstallScope != 2 && exists(HKEY_LOCAL_MACHINE)) || exists(HKEY_CURRENT_USER)) return true;
    if (s_.FoundFolder.empty() || !s_.Patch5xFormatFlag) return false;
    try {
        return engine::PatchNameRecorded(engine::ReadPatchRecord(s_, s_.FoundFolder), name);
    } catch (const base::RuntimeError&) {
        return false;
    }
}

void PatchDialog::ShowOnlyCancel(const std::wstring& title) {
    fonts_.Apply(Control(kDescriptionTitle), s_.RunMode == 0 ? 10 : 12, true, false);
    SetCaption(Control(kDescriptionTitle), title);
    Show(kDescriptionTitle, true);
    for (int id : {kInfo, kInstructions, kNext}) Show(id, false);
    MoveLeft(kCancel, kNextPlace.left);
    SetDefaultButton(kCancel);
}

void PatchDialog::Load() {
    controls::FormOptions options;
    options.kind = controls::FormKind::Window;
    options.caption = s_.ProgramName + s_.VersionSuffix;
    options.outerWidthTwips = 8115;
    options.outerHeightTwips = 3975;
    options.inTaskbar = true;
    options.icon = ProgramIcon(s_);
    CreateForm(options);
    SetCaption(hwnd(), options.caption);
    AddLabel(kTitle, {120, 120, 7935, 495});
    AddLabel(kDescriptionTitle, {120, 720, 7212, 372});
    AddLabel(kInfo, {120, 1080, 7815, 1455});
    AddLabel(kInstructions, {120, 2520, 7695, 855});
    AddButton(kCancel, {4320, 3360, 1695, 495});
    AddButton(kNext, kNextPlace);
    SetColours(kTitle, kDarkBlue, controls::kDefaultColour);
    SetColours(kInstructions, kDarkBlue, controls::kDefaultColour);
    SetPatchCaptions();
    SetCaption(Control(kTitle), options.caption);
    SetDefaultButton(kNext);
    CentreOnScreen();

    if (PatchInstalled()) {
        if (s_.RunMode != 0) {
            if (s_.RunMode == 2)
                session::WriteReturnError(s_, L"This update patch appears to already be installed.",
                                          s_.LangText(LangString::PatchAlreadyInstalled));
            session::ExitWith(s_, base::kExitPatchAlreadyInstalled);
        }
        ShowOnlyCancel(s_.LangText(LangString::PatchAlreadyInstalled));
        return;
    }
    if (s_.FoundProduct.empty()) {
        // Nothing was patched: a caller must never take this run for one
        // that applied the patch.
        if (s_.RunMode != 0) {
            if (s_.RunMode == 2)
                session::WriteReturnError(s_, L"Nothing found to update/patch.", s_.LangText(LangString::NothingToPatch));
            session::ExitWith(s_, base::kExitNothingToPatch);
        }
        ShowOnlyCancel(s_.LangText(LangString::NothingToPatch));
        return;
    }
    const std::wstring removable = s_.LangText(s_.UninstallerExeName.empty() ? LangString::PatchNotRemovable
                                                                             : LangString::PatchRemovableLater);
    const std::wstring instructions =
        removable + L" " + s_.FillLangText(LangString::ClickNextToPatch, s_.FoundProduct, L"");
    if (!base::Trim(s_.PatchInfo).empty()) {
        Show(kDescriptionTitle, true);
        SetCaption(Control(kInfo), s_.PatchInfo);
        SetCaption(Control(kInstructions), instructions);
    } else {
        Show(kDescriptionTitle, false);
        SetCaption(Control(kInfo), instructions);
        SetCaption(Control(kInstructions), L"");
    }
}

void PatchDialog::PressNext() {
    if (s_.InstallRunning) return;
    s_.InstallRunning = true;
    const std::wstring& file = s_.items.DisclaimerFile;
    if (file.empty() && !s_.items.DisclaimerText.empty()) {
        if (s_.RunMode == 0) ShowDisclaimer(s_, false, L"");
    } else if (!file.empty()) {
        const std::wstring path = file.front() == L'\\' ? s_.SetupFolder + file : base::JoinPath(s_.SetupFolder, file);
        if (base::FileExistsPlain(path) && s_.RunMode == 0) ShowDisclaimer(s_, true, path);
    }
    s_.InstallFolder = s_.FoundFolder;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    std::unique_ptr<InstallMsg> notice;
    if (s_.RunMode != 2) {
        if (hwnd() != nullptr) ::ShowWindow(hwnd(), SW_HIDE);
        notice = std::make_unique<InstallMsg>(s_);
        notice->Open();
    }
    loop().Pump();
    const DWORD start = ::GetTickCount();
    engine::RunInstall(s_, base::kExitPatchError);
    const DWORD took = ::GetTickCount() - start;
    if (s_.RunMode != 2 && took < 3000 && s_.NoAnimation == 0 && !s_.AnimationUnavailable)
        loop().Wait(took < 1500 ? 4000 : 3000);
    notice.reset();
    session::CloseLog(s_);
    session::FinishLog(s_);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    std::wstring message = s_.LangText(LangString::PatchInstalled);
    if (s_.Reboot == 1) {
        message = s_.LangText(LangString::RestartRequired) + L"\r\n" + message;
        s_.RestartOffer = true;
    }
    if (s_.RunMode == 0) {
        MsgBoxCustom(s_, message);
    } else if (s_.Reboot == 1) {
        if (session::HasSwitch(s_.CommandLine, L"/IU") || session::HasSwitch(s_.CommandLine, L"/NORESTART"))
            s_.RestartDeferred = true;
        else prerequisites::RestartComputer(s_.os);
    }
    s_.RestartOffer = false;
    if (s_.RestartDeferred && s_.ExitCode == base::kExitSuccess) s_.ExitCode = base::kExitRestartNeeded;
    session::ExitSetup(s_);
}

void PatchDialog::OnCommand(int id, int notification) {
    if (notification != BN_CLICKED) return;
    if (id == kNext) PressNext();
    else if (id == kCancel) OnCloseRequest();
}

void PatchDialog::OnCloseRequest() {
    if (s_.InstallRunning) return;
    session::DiscardLog(s_);
    if (s_.ExitCode == base::kExitSuccess) s_.ExitCode = base::kExitCancelled;
    session::ExitSetup(s_);
}

void ShowPatchDialog(session::Session& s) {
    PatchDialog dialog(s);
    dialog.Load();
    dialog.ShowModeless();
    ::SetForegroundWindow(dialog.hwnd());
    s.events.RunUntil([&dialog] { return !::IsWindow(dialog.hwnd()); });
    session::ExitSetup(s);
}

void StartPatchDialogUnattended(session::Session& s) {
    if (s.InstallRunning) return;
    PatchDialog dialog(s);
    dialog.Load();
    dialog.PressNext();
}

}  // namespace ui
