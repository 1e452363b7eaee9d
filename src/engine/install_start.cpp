#include "engine/install_start.h"

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "definition/language_strings.h"
#include "base/notices.h"
#include "engine/driver_phases.h"
#include "engine/install_run.h"
#include "engine/user_launch.h"
#include "prerequisites/requirements.h"
#include "prerequisites/restart.h"

namespace engine {

using definition::LangString;

namespace {

bool RestartForbidden(const RunState& s) {
    return definition::HasSwitch(s.CommandLine, L"/IU") || definition::HasSwitch(s.CommandLine, L"/NORESTART");
}

// The free-space check on the drive of the chosen folder (HD: of the
// definition).  True when the installation must not start: the person was
// told, or a passive or silent run has ended with exit code 14.
bool DiskSpaceStopsInstall(RunState& s, const std::wstring& folder) {
    if (s.HdRequired.empty() || folder.size() < 2 || folder[1] != L':') return false;
    const prerequisites::DiskSpaceCheck check = prerequisites::CheckDiskSpace(folder[0], s.HdRequired);
    if (check.result != 0) return false;
    const prerequisites::DiskSpaceMessages texts = prerequisites::DiskSpaceFailure(s.requirements, check.freeText);
    if (s.RunMode == definition::RunMode::Wizard) {
        s.notices.Show(texts.shown, L"");
        return true;
    }
    base::Stop(s.notices, texts.shown, texts.silent, base::kExitNoDiskSpace);
}

}  // namespace

std::wstring ProductLabel(const RunState& s) {
    return s.ProgramName + (s.DisplayVersion == 1 && !s.VersionSuffix.empty() ? s.VersionSuffix : L"");
}

std::wstring OfferedInstallFolder(const RunState& s) {
    return phases::IsPatchOrUpgrade(s) && s.UpgradeFolderMode == 3 ? s.FoundFolder : s.ProgramFolder;
}

bool PrepareInstallFolder(RunState& s, std::wstring& folder, const std::function<bool()>& confirmNewFolder) {
    folder = base::TrimmedCopy(folder);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (folder.empty()) {
        const std::wstring message = L"Error: You have not selected a folder to install to.";
        s.notices.Report(message, L"No folder was selected to install to.", message, L"");
        if (s.RunMode != definition::RunMode::Wizard) s.notices.End(base::kExitWizardError);
        return false;
    }
    if (DiskSpaceStopsInstall(s, folder)) return false;
    if (base::EqualsNoCase(folder, s.BaseFolder))
        folder += L"\\" + (!s.InitialFolder.empty() ? s.InitialFolder : ProductLabel(s));
    // A person chooses again; an unattended run ends when it installs.
    if (const auto refusal = InstallFolderRefusal(s, base::NormalisePath(folder)); refusal && s.RunMode == definition::RunMode::Wizard) {
        s.notices.Show(refusal->message, L"");
        return false;
    }
    // The installation makes the folder (and records it); a person is asked
    // first when the folder is not the default one.
    if (!base::FolderExistsOrUnreadable(folder)) {
        const bool isDefault = base::EqualsNoCase(folder, s.ProgramFolder);
        if (!isDefault && s.RunMode == definition::RunMode::Wizard && !confirmNewFolder()) return false;
    }
    return true;
}

bool VersionStaysInFolder(RunState& s, const std::wstring& folder) {
    if (!(phases::IsUpgrade(s) && s.UpgradeLeaveOld && base::EqualsNoCase(folder, s.FoundFolder)))
        return false;
    const std::wstring message =
        s.UpgradeFolderMode == 1
            ? s.FillLangText(LangString::PreviousVersionInFolder, folder, L"")
            : L"DEVELOPER ERROR: A version already resides in this folder location and is not set to be removed.  "
              L"You must either allow the folder to be changed via the UPGRADEFOLDERMODE setting or allow the old "
              L"version to be removed via the UPGRADELEAVEOLD setting.";
    s.notices.Report(message, L"A version already resides in this folder location. Folder location is: " + folder,
                     message, L"");
    if (s.RunMode != definition::RunMode::Wizard) s.notices.End(base::kExitVersionInFolder);
    return true;
}

MinimumDisplay MinimumDisplayTime(const RunState& s, DWORD tookMs, bool progressBarShown) {
    // The time lets a person see the installing screen (or the passive
    // notice) and the full bar; a silent run shows neither, so waiting
    // would only make it slower.
    MinimumDisplay display;
    if (s.RunMode == definition::RunMode::Silent) return display;
    if (tookMs < 3000) {
        display.waitMs = s.NoAnimation == 0 && !s.AnimationUnavailable ? 3000 : 1000;
        if (tookMs < 1500) display.waitMs += 1000;
    }
    display.finalStep = progressBarShown;
    return display;
}

void EndWithoutFinishScreen(RunState& s) {
    bool restartNeeded = false;
    if (s.RunMode != definition::RunMode::Wizard && s.RestartWanted()) {
        if (RestartForbidden(s)) {
            s.RestartDeferred = true;
            if (s.ExitCode == base::kExitSuccess) s.ExitCode = base::kExitRestartNeeded;
        } else {
            restartNeeded = true;
            prerequisites::RestartComputer(s.os);
        }
    }
    if (!restartNeeded && !s.RestartDeferred && !s.OpenProgram.empty() &&
        !definition::HasSwitch(s.CommandLine, L"/NOAUTORUN"))
        OpenAsUser(s, s.OpenProgram);
    if (s.RestartDeferred && s.ExitCode == base::kExitSuccess) s.ExitCode = base::kExitRestartNeeded;
    s.notices.End(s.ExitCode);
}

}  // namespace engine
