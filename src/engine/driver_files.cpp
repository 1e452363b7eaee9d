// Phases 12-18: the uninstaller, upgrade processing around the files, the
// files the driver adds, and the file phase itself.
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/resources.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/driver_phases.h"
#include "engine/file_phase.h"
#include "engine/office_settings.h"
#include "engine/redirection.h"
#include "engine/upgrade_old_version.h"
#include "records/companions.h"
#include "engine/log.h"

namespace engine::phases {

namespace {

constexpr wchar_t kUninstallerMissing[] =
    L"ERROR: The uninstaller could not be located to be written for the install. The install cannot "
    L"continue. This is potentially a sign that some security software has incorrectly blocked the "
    L"uninstaller - you may wish to try disabling any such software and then trying to install again.";

std::wstring UninstallerTempPath(const RunState& s) {
    return base::JoinPath(s.TempFolder, records::UninstallerTempName(UninstallerName(s)));
}

// Gives 0 for a file that cannot be read. The integer division truncates, so 205000 bytes gives
// 200 KB and does not pass a "> 200" test.
std::uint64_t FileSizeKb(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    const std::uint64_t bytes = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return bytes / 1024;
}

void AppendFileItem(RunState& s, const std::wstring& source, const std::wstring& target) {
    definition::FileItem item;
    item.SourcePath = source;
    item.TargetPath = target;
    s.items.InstallFiles.push_back(item);
}

}  // namespace

void ExtractUninstaller(RunState& s) {
    // Without an uninstaller name, no uninstaller is extracted and the file slot is left as it is.
    if (s.UninstallerExeName.empty()) return;
    // A patch is removed by the patched program's own uninstaller: no
    // second one is left in the program's folder.
    s.run.uninstallerName = IsPatch(s) && !s.old.uninstallerPath.empty()
                                ? s.old.uninstallerPath.substr(s.old.uninstallerPath.rfind(L'\\') + 1)
                                : s.UninstallerExeName;
    // The temporary name is derived from run.uninstallerName, so it has to be set first.
    const std::wstring temp = UninstallerTempPath(s);
    const std::wstring testCopy = base::JoinPath(s.SetupFolder, records::kUninstallerFileBeside);
    // A copy beside the setup replaces the embedded resource. Any old temporary file is deleted
    // first, so a stale copy cannot pass the check below.
    if (base::FileExistsPlain(testCopy)) {
        s.log.WriteEvent(L" - Uninstaller TEST mode - using KVXUninstaller.exe in current path "
                                  L"instead of extracting from resource");
        ::DeleteFileW(temp.c_str());
        ::CopyFileW(testCopy.c_str(), temp.c_str(), FALSE);
    } else {
        s.log.WriteEvent(L" - Extract the uninstall program and temporarily place in user's temp folder");
        ::DeleteFileW(temp.c_str());
        base::ExtractRcData(s.Instance, records::kUninstallerResourceId, temp);
    }
    s.UninstallerPath = base::JoinPath(s.InstallFolder, UninstallerName(s));
    // Only when the definition reserves an uninstaller slot is the first install item turned into
    // the copy from the temporary file into the install folder.
    if (s.items.UninstallerSlot && !s.items.InstallFiles.empty()) {
        s.items.InstallFiles[0].SourcePath = temp;
        s.items.InstallFiles[0].TargetPath = s.UninstallerPath;
    }
    // If neither the copy nor the extraction produced the file, the run ends here.
    if (base::FileExistsPlain(temp)) return;
    ReportUninstallerMissing(s);
}

void ReportUninstallerMissing(RunState& s) {
    s.log.WriteEvent(std::wstring(L" - ") + kUninstallerMissing);
    s.notices.Report(std::wstring(kUninstallerMissing) + L" When you click OK, Setup will end.", kUninstallerMissing,
                     L"", L"");
    // The log is closed before End so that the report reaches it.
    s.notices.CloseLog();
    s.notices.End(base::kExitWizardError);
}

void PreinstallUpgrade(RunState& s) {
    if (IsUpgrade(s)) PreinstallUpgradeProcessing(s);
    AdvanceProgress(s);  // step 14
}

void ExtraFileItems(RunState& s) {
    // Every setup executable over 200 KB is queued to the same kvxexec.dat target. The launcher's
    // Setup.exe is tried only when none of them qualified.
    if (!phases::IsPatch(s) && !s.NoWriteKvxFiles) {
        const std::wstring target = base::JoinPath(s.InstallFolder, L"kvxexec.dat");
        bool anyLarge = false;
        for (const wchar_t* name : {L"Setup.exe", L"ZSet1.exe", L"ZSet2.exe", L"SetupProgram.exe"}) {
            const std::wstring path = base::JoinPath(s.SetupFolder, name);
            if (FileSizeKb(path) > 200) {
                AppendFileItem(s, path, target);
                anyLarge = true;
            }
        }
        if (!anyLarge && !s.LauncherFolder.empty()) {
            const std::wstring launcher = base::JoinPath(s.LauncherFolder, L"Setup.exe");
            if (FileSizeKb(launcher) > 200) AppendFileItem(s, launcher, target);
        }
    }
    const std::wstring updater = base::JoinPath(s.TempFolder, records::kInternetUpdateTempName);
    // The update module is installed only when it was left in the temp folder, /PS is absent and
    // InstallIu is set.
    if (base::FileExistsPlain(updater) && !definition::HasSwitch(s.CommandLine, L"/PS") && s.InstallIu) {
        s.log.WriteEvent(L" - Internet Update Module was detected and has been added to be installed");
        s.log.Write(L"");
        AppendFileItem(s, updater, base::JoinPath(s.InstallFolder, records::kInternetUpdateInstalledName));
    }
}

void OfficeRegistryLines(RunState& s) { AddOfficeRegistryLines(s); }

bool CopyFiles(RunState& s) {
    AdvanceProgress(s);
    s.log.WriteEvent(L" - BEGIN Copying Files");
    const FilePhaseResult result = RunFileInstallation(s);
    // The file view and redirection are set whatever the file phase returned.
    SelectRegistryViewForFiles(s);
    TurnRedirectionOn(s);
    // On going back, the log is closed (and discarded in a wizard run), the temporary uninstaller
    // is deleted and the running flags are cleared, so the caller can return the user to the
    // wizard.
    if (result == FilePhaseResult::GoBack) {
        s.log.Flush();
        s.notices.CloseLog();
        if (s.RunMode == definition::RunMode::Wizard) engine::DiscardLog(s);
        ::DeleteFileW(UninstallerTempPath(s).c_str());
        s.InstallRunning = false;
        s.InstallPhaseActive = false;
        return false;
    }
    s.log.WriteEvent(L" - END Copying Files");
    s.log.Write(L"");
    TurnRedirectionOff(s, true);
    AdvanceProgress(s);
    return true;
}

void PostcopyUpgrade(RunState& s) {
    if (IsUpgrade(s)) PostcopyUpgradeProcessing(s);
    // Runs for every kind of install, not only upgrades.
    CarryInterruptedUpgradeForward(s);
}

}  // namespace engine::phases
