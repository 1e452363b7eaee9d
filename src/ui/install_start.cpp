/*
 * Holds shared steps for starting an installation and ending it without a finish screen. Failed
 * checks speak through the notice dialog or are recorded silently when RunMode is 2. When RunMode
 * is not 0 they also end the run through notices.End, while an interactive run only gets false and
 * can choose again. Restart and opening the program are settled last, in EndWithoutFinishScreen.
 */
#include "ui/install_start.h"

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "definition/language_strings.h"
#include "engine/install_run.h"
#include "engine/user_launch.h"
#include "prerequisites/restart.h"
#include "ui/dialogs.h"
#include "ui/disk_space.h"
#include "ui/notice.h"

namespace ui {

using definition::LangString;

namespace {

// /IU or /NORESTART on the command line turns a wanted restart into a deferred one.
bool RestartForbidden(const session::Session& s) {
    return definition::HasSwitch(s.CommandLine, L"/IU") || definition::HasSwitch(s.CommandLine, L"/NORESTART");
}

}  // namespace

std::wstring ProductLabel(const session::Session& s) {
    // The version suffix is added only when DisplayVersion is 1 and the suffix is not empty.
    return s.ProgramName + (s.DisplayVersion == 1 && !s.VersionSuffix.empty() ? s.VersionSuffix : L"");
}

std::wstring OfferedInstallFolder(const session::Session& s) {
    // A patch with UpgradeFolderMode 3 offers the folder where the installed version was found.
    // Every other case offers ProgramFolder.
    return s.InstallType == L"Patch" && s.UpgradeFolderMode == 3 ? s.FoundFolder : s.ProgramFolder;
}

bool PrepareInstallFolder(session::Session& s, std::wstring& folder, bool creationConfirmed, HWND owner) {
    // After trimming, one trailing backslash is dropped: "C:\App\" becomes "C:\App".
    folder = base::TrimmedCopy(folder);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (folder.empty()) {
        s.PendingMessage = L"Error: You have not selected a folder to install to.";
        if (s.RunMode == 2) s.notices.RecordSilent(L"No folder was selected to install to.", s.PendingMessage);
        else MsgBoxCustom(s, s.PendingMessage);
        // A non-interactive run ends here with the wizard-error code. An interactive run just gets
        // false.
        if (s.RunMode != 0) s.notices.End(base::kExitWizardError);
        return false;
    }
    if (DiskSpaceStopsInstall(s, folder)) return false;
    // Choosing the base folder itself adds a subfolder: InitialFolder when set, otherwise the
    // product label.
    if (base::EqualsNoCase(folder, s.BaseFolder))
        folder += L"\\" + (!s.InitialFolder.empty() ? s.InitialFolder : ProductLabel(s));
    // A person chooses again; an unattended run ends when it installs.
    if (const auto refusal = engine::InstallFolderRefusal(s, base::NormalisePath(folder)); refusal && s.RunMode == 0) {
        MsgBoxCustom(s, refusal->message);
        return false;
    }
    // The installation makes the folder (and records it); a person is asked
    // first when the folder is not the default one.
    if (!base::FolderExistsOrUnreadable(folder)) {
        const bool isDefault = base::EqualsNoCase(folder, s.ProgramFolder);
        // The question is asked only for a missing, non-default folder that is not yet confirmed,
        // in an interactive run. Declining returns false.
        if (!isDefault && !creationConfirmed && s.RunMode == 0 && !AskCreateFolder(s, owner)) return false;
    }
    return true;
}

bool VersionStaysInFolder(session::Session& s, const std::wstring& folder) {
    // This applies only to a run that installs as a patch without being declared one, keeps the
    // old version, and targets the found folder. True means the install must stop.
    if (!(s.InstallType == L"Patch" && s.DeclaredInstallType != L"Patch" && s.UpgradeLeaveOld &&
          base::EqualsNoCase(folder, s.FoundFolder)))
        return false;
    // UpgradeFolderMode 1 gets the language message. Any other mode gets the developer message.
    s.PendingMessage =
        s.UpgradeFolderMode == 1
            ? s.FillLangText(LangString::PreviousVersionInFolder, folder, L"")
            : L"DEVELOPER ERROR: A version already resides in this folder location and is not set to be removed.  "
              L"You must either allow the folder to be changed via the UPGRADEFOLDERMODE setting or allow the old "
              L"version to be removed via the UPGRADELEAVEOLD setting.";
    if (s.RunMode == 2)
        s.notices.RecordSilent(L"A version already resides in this folder location. Folder location is: " + folder,
                               s.PendingMessage);
    else MsgBoxCustom(s, s.PendingMessage);
    if (s.RunMode != 0) s.notices.End(base::kExitVersionInFolder);
    return true;
}

MinimumDisplay MinimumDisplayTime(const session::Session& s, DWORD tookMs) {
    // The time lets a person see the installing screen (or the passive
    // notice) and the full bar; a silent run shows neither, so waiting
    // would only make it slower.
    MinimumDisplay display;
    if (s.RunMode == 2) return display;
    if (tookMs < 3000) {
        // For example, 1200 ms with animation waits 3000 + 1000 = 4000. 2000 ms without animation
        // waits 1000, and 3000 ms or more waits 0.
        display.waitMs = s.NoAnimation == 0 && !s.AnimationUnavailable ? 3000 : 1000;
        if (tookMs < 1500) display.waitMs += 1000;
    }
    display.finalStep = s.ShowProgressBar;
    return display;
}

void EndWithoutFinishScreen(session::Session& s) {
    bool restartNeeded = false;
    // Only unattended runs restart here. A forbidden restart is deferred, and a success code
    // becomes restart-needed.
    if (s.RunMode != 0 && s.RestartWanted()) {
        if (RestartForbidden(s)) {
            s.RestartDeferred = true;
            if (s.ExitCode == base::kExitSuccess) s.ExitCode = base::kExitRestartNeeded;
        } else {
            restartNeeded = true;
            prerequisites::RestartComputer(s.os);
        }
    }
    // The program is opened only when no restart is pending or deferred and /NOAUTORUN is absent.
    if (!restartNeeded && !s.RestartDeferred && !s.OpenProgram.empty() &&
        !definition::HasSwitch(s.CommandLine, L"/NOAUTORUN"))
        engine::OpenAsUser(s, s.OpenProgram);
    // RestartDeferred may already be set by earlier steps, so the code is checked again here.
    if (s.RestartDeferred && s.ExitCode == base::kExitSuccess) s.ExitCode = base::kExitRestartNeeded;
    s.notices.End(s.ExitCode);
}

}  // namespace ui
