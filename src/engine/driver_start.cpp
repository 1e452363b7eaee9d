// Phases 1-11 of the installation: from opening the log to the Access
// folder.
#include "base/text.h"
#include "engine/program_paths.h"
#include "engine/access_folder.h"
#include "engine/conflicts.h"
#include "engine/driver_phases.h"
#include "engine/file_associations.h"
#include "engine/install_run.h"
#include "engine/redirection.h"
#include "engine/restore_point.h"
#include "engine/run_program.h"
#include "engine/upgrade_carry.h"
#include "prerequisites/requirement_actions.h"
#include "engine/log.h"

namespace engine::phases {

// Called between the steps of a phase, such as by RestorePoint and Prerequisites. The cancel check
// runs even when there is no front end, so a silent run still reaches the point where a cancel
// request is acted on.
void AdvanceProgress(RunState& s) {
    // The front end shows the step, or not, as its bar is set up.
    if (s.frontEnd != nullptr) s.frontEnd->Advance();
    // Progress steps fall between two files or two steps of a phase: a
    // safe point to act on a cancel.
    ActOnCancelRequest(s);
}

// The run's own install kind wins when it is set, otherwise the definition's InstallType is used.
// IsPatchOrUpgrade reads this combined value, while IsPatch reads only InstallType.
definition::InstallKind InstallKindOfRun(const RunState& s) { return s.run.installKind.value_or(s.InstallType); }

bool IsPatchOrUpgrade(const RunState& s) { return InstallKindOfRun(s) == definition::InstallKind::Patch; }

// An upgrade is a run whose combined kind is Patch while the definition's InstallType is not
// Patch. For example, with run.installKind set to Patch and InstallType of any other kind,
// IsPatchOrUpgrade is true, IsPatch is false and IsUpgrade is true.
bool IsUpgrade(const RunState& s) { return IsPatchOrUpgrade(s) && s.InstallType != definition::InstallKind::Patch; }

bool IsPatch(const RunState& s) { return s.InstallType == definition::InstallKind::Patch; }

// A non-empty run name overrides UninstallerExeName. A reference into the state is returned, so it
// reflects later changes to whichever string was chosen.
const std::wstring& UninstallerName(const RunState& s) {
    return s.run.uninstallerName.empty() ? s.UninstallerExeName : s.run.uninstallerName;
}

// The 64-bit registry access is asked for only when the install is 64-bit and the OS is 64-bit
// too. A 64-bit install on a 32-bit OS passes false.
void SelectRegistryViewForFiles(RunState& s) {
    engine::SelectRegistryAccess(s, s.InstallAs64Bit && s.os.OsIs64Bit);
}

// Cancel is allowed from here on. The log is created and its header written before the queued
// LogNotes are flushed, so the notes land after the header. They are cleared so that a second call
// cannot write them again. File associations come last because they write to the log.
void Start(RunState& s) {
    s.InstallPhaseActive = true;
    s.CancelAllowed = true;
    s.RollbackByUninstaller = false;
    engine::CreateLog(s);
    engine::WriteLogHeader(s, engine::LogHeaderMode::Normal);
    if (!s.LogNotes.empty()) {
        for (const std::wstring& note : s.LogNotes) s.log.WriteEvent(note);
        s.log.Write(L"");
        s.LogNotes.clear();
    }
    AssociateFileTypes(s);
}

// Only a run from a temporary copy may move files instead of copying them, and the threshold is
// then in bytes. The value 1 is kept as 1, which BestFileCopy treats as "move every file". The
// value 0 never moves.
void FileInstallationMode(RunState& s) {
    if (!s.RunFromTemp) {
        s.FileMoveThreshold = 0;
        s.log.WriteEvent(L" - File installation mode: Copy");
        return;
    }
    const std::int64_t megabyte = 1024 * 1024;
    switch (s.AllowInstallFileMoves) {
    case 0:
        s.FileMoveThreshold = 0;
        s.log.WriteEvent(L" - File installation mode: Copy");
        break;
    case 1:
        s.FileMoveThreshold = 1;
        s.log.WriteEvent(L" - File installation mode: Attempt move for all files");
        break;
    case 30:
        s.FileMoveThreshold = 30 * megabyte;
        s.log.WriteEvent(L" - File installation mode: Attempt move for larger files, otherwise copy");
        break;
    default:
        // The value is widened before the multiply so that a large setting cannot overflow int.
        // For example, 50 gives 50 * 1048576 = 52428800, so only files over 50 MB are moved.
        s.FileMoveThreshold = static_cast<std::int64_t>(s.AllowInstallFileMoves) * megabyte;
        s.log.WriteEvent(L" - File installation mode: Attempt move for files over " +
                                      std::to_wstring(s.AllowInstallFileMoves) + L"MB, otherwise copy");
        break;
    }
}

// ResolveProgramPaths is called with 0. The BEGIN and END lines bracket whatever it logs.
void ProgramPath(RunState& s) {
    s.log.WriteEvent(L" - BEGIN inserting the user chosen program path into the KVXset.dat file");
    engine::ResolveProgramPaths(s, 0);
    s.log.WriteEvent(L" - END inserting the user chosen program path into the KVXset.dat file");
    s.log.Write(L"");
}

// Only an upgrade completes the carried item paths. A plain patch, where InstallType is Patch,
// does not.
void UpgradeItems(RunState& s) {
    if (IsUpgrade(s)) CompleteUpgradeItemPaths(s);
}

// Nothing is logged when no file is kept.
void FilesExcludedFromUninstall(RunState& s) {
    if (s.items.KeepFiles.empty()) return;
    s.log.WriteEvent(L" - WARNING: The following files listed below were specified by the creator of "
                              L"this installer to NOT be uninstalled and will not be added to be uninstalled:");
    for (const std::wstring& path : s.items.KeepFiles) s.log.WriteEvent(L" - NOUNINSTALL: " + path);
    s.log.Write(L"");
}

// Redirection is off only for the process check and is turned back on afterwards for the phases
// that follow.
void RunningProcesses(RunState& s) {
    TurnRedirectionOff(s);
    ResolveConflictingProcesses(s);
    TurnRedirectionOn(s);
}

void RestorePoint(RunState& s) {
    s.SkipRestorePoint = !RestorePointWanted(s);
    // When no restore point is made, a progress step is still taken unless ProcessesShutDown is
    // set.
    if (s.SkipRestorePoint) {
        s.log.WriteEvent(L" - Restore Point not created for this install.");
        if (!s.ProcessesShutDown) AdvanceProgress(s);
        return;
    }
    // Status text is shown only in a non-automatic GUI with a front end. The second message
    // replaces the restore-point text once BeginRestorePoint returns.
    const bool wizard = s.GuiType != definition::GuiType::Auto && s.frontEnd != nullptr;
    if (wizard) {
        s.frontEnd->ShowStatus(s.LangText(definition::LangString::CreatingRestorePoint) + L"\r\n" +
                               s.LangText(definition::LangString::PleaseWait));
    }
    BeginRestorePoint(s);
    if (wizard) {
        s.frontEnd->ShowStatus(s.FillLangText(definition::LangString::InstallingProduct, s.ProgramName, L"") +
                               L"\r\n" + s.LangText(definition::LangString::PleaseWait));
    }
    // With a restore point, the step is taken only in the wizard case and only when processes were
    // not shut down.
    if (!s.ProcessesShutDown && wizard) AdvanceProgress(s);
}

void Prerequisites(RunState& s) {
    TurnRedirectionOff(s);
    // The progress step, and with it the cancel check, comes before the launcher starts any
    // prerequisite. Redirection is left off for the prerequisites.
    AdvanceProgress(s);
    RunLauncher launcher(s);
    prerequisites::RunPreinstallPrerequisites(s.requirements, launcher);
}

void AccessFolder(RunState& s) { InsertAccessFolder(s); }

}  // namespace engine::phases
