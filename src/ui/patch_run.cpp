#include "ui/patch_run.h"

#include <memory>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/install_run.h"
#include "engine/patch_record.h"
#include "prerequisites/restart.h"
#include "session/log.h"
#include "ui/dialogs.h"
#include "ui/install_msg.h"
#include "ui/notice.h"

namespace ui {

using definition::LangString;

namespace {

bool PatchInstalled(session::Session& s) {
    const std::wstring name = s.ProgramName + s.VersionSuffix;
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
    if ((s.InstallScope != 2 && exists(HKEY_LOCAL_MACHINE)) || exists(HKEY_CURRENT_USER)) return true;
    if (s.FoundFolder.empty() || !s.Patch5xFormatFlag) return false;
    try {
        return engine::PatchNameRecorded(engine::ReadPatchRecord(s, s.FoundFolder), name);
    } catch (const base::RuntimeError&) {
        return false;
    }
}

}  // namespace

PatchReadiness CheckPatchReadiness(session::Session& s) {
    if (PatchInstalled(s)) return PatchReadiness::AlreadyInstalled;
    // Nothing was patched: a caller must never take such a run for one that
    // applied the patch.
    if (s.FoundProduct.empty()) return PatchReadiness::NothingToPatch;
    return PatchReadiness::Ready;
}

void ApplyPatch(session::Session& s, HWND dialog) {
    s.InstallRunning = true;
    const std::wstring& file = s.items.DisclaimerFile;
    if (file.empty() && !s.items.DisclaimerText.empty()) {
        if (s.RunMode == 0) ShowDisclaimer(s, false, L"");
    } else if (!file.empty()) {
        const std::wstring path = file.front() == L'\\' ? s.SetupFolder + file : base::JoinPath(s.SetupFolder, file);
        if (base::FileExistsPlain(path) && s.RunMode == 0) ShowDisclaimer(s, true, path);
    }
    s.InstallFolder = s.FoundFolder;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    std::unique_ptr<InstallMsg> notice;
    if (s.RunMode != 2) {
        if (dialog != nullptr) ::ShowWindow(dialog, SW_HIDE);
        notice = std::make_unique<InstallMsg>(s);
        notice->Open();
    }
    s.events.Pump();
    const DWORD start = ::GetTickCount();
    engine::RunInstall(s, base::kExitPatchError);
    const DWORD took = ::GetTickCount() - start;
    if (s.RunMode != 2 && took < 3000 && s.NoAnimation == 0 && !s.AnimationUnavailable)
        s.events.Wait(took < 1500 ? 4000 : 3000);
    notice.reset();
    s.notices.CloseLog();
    session::FinishLog(s);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    std::wstring message = s.LangText(LangString::PatchInstalled);
    if (s.RestartWanted()) {
        message = s.LangText(LangString::RestartRequired) + L"\r\n" + message;
        s.RestartOffer = true;
    }
    if (s.RunMode == 0) {
        MsgBoxCustom(s, message);
    } else if (s.RestartWanted()) {
        if (definition::HasSwitch(s.CommandLine, L"/IU") || definition::HasSwitch(s.CommandLine, L"/NORESTART"))
            s.RestartDeferred = true;
        else prerequisites::RestartComputer(s.os);
    }
    s.RestartOffer = false;
    if (s.RestartDeferred && s.ExitCode == base::kExitSuccess) s.ExitCode = base::kExitRestartNeeded;
    s.notices.End(s.ExitCode);
}

}  // namespace ui
