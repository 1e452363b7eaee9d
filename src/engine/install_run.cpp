#include "engine/install_run.h"

#include <algorithm>

#include "engine/driver_phases.h"
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/notices.h"
#include "base/path_text.h"
#include "base/protected_folders.h"
#include "base/text.h"
#include "engine/create_folder.h"
#include "engine/install_driver.h"
#include "engine/install_failure.h"
#include "engine/rollback.h"
#include "engine/run_claim.h"
#include "engine/run_program.h"
#include "engine/upgrade_carry.h"
#include "engine/upgrade_recovery.h"
#include "fileio/code_pages.h"
#include "journal/undo.h"
#include "records/companions.h"

namespace engine {

namespace {

std::wstring ProductKey(const RunState& s) { return definition::MakeProgramId(s.ProgramName); }

// One journal per package in the temporary folder: the next start of the
// same package finds it there.
std::wstring JournalPath(const RunState& s) {
    return base::JoinPath(s.TempFolder, L"KVXJournal-" + ProductKey(s) + L".dat");
}

void RefuseUnusableFolder(RunState& s, const std::wstring& folder) {
    if (const auto refusal = InstallFolderRefusal(s, folder))
        base::Stop(s.notices, refusal->message, refusal->silentShort, base::kExitWizardError);
}

// The installation folder with its missing parents, each recorded before
// it is made; a folder that cannot be made ends the run.
void MakeInstallFolder(RunState& s) {
    // Windows takes "/" for "\", "x\..\" for nothing and drops trailing dots;
    // the records compare folders as text, so the folder is written one way only.
    s.InstallFolder = base::NormalisePath(s.InstallFolder);
    const std::wstring& folder = s.InstallFolder;
    RefuseUnusableFolder(s, folder);
    if (base::FolderExistsOrUnreadable(folder)) return;
    for (int attempt = 0; attempt < 2 && !base::FolderExists(folder); ++attempt) {
        if (attempt > 0) ::Sleep(100);
        CreateFolder(s, folder, nullptr, 1, false, false, 0);
    }
    if (base::FolderExists(folder)) return;
    base::Stop(s.notices,
               L"Error: Could not create the installation folder " + folder +
                   L". Install has been cancelled and will now end.",
               L"Could not create the installation folder.", base::kExitWizardError);
}

[[noreturn]] void CancelInstallation(RunState& s) {
    // Taken once: the waits below are safe points too.
    s.CancelAllowed = false;
    s.PendingMessage = s.LangText(definition::LangString::InstallationCancelled);
    s.log.Write(L"**USER CANCELLED INSTALLATION!**");
    s.log.Write(L"");
    s.log.Write(L"**INSTALL FAILED!**");
    bool byUninstaller = false;
    if (s.RollbackByUninstaller) {
        // The records exist: the new uninstaller removes what they list, and
        // the journal then takes back whatever only a rollback reverses.
        s.notices.CloseLog();
        records::UninstallerOptions options;
        options.automatic = true;
        byUninstaller = RunAndWait(s, base::JoinPath(s.InstallFolder, phases::UninstallerName(s)),
                                   records::UninstallerArguments(s.UninstallDefinitionPath, options))
                            .has_value();
    }
    RollBackInstallation(s);
    s.notices.CloseLog();
    if (s.frontEnd) s.frontEnd->Cancelled(s.PendingMessage);
    if (!byUninstaller) s.notices.FinishLog();
    s.notices.End(base::kExitCancelled);
}

// Items whose error mode lets the installation go on were installed in
// part: the run says so instead of "installed".
void ReportFilesNotInstalled(RunState& s) {
    const std::wstring text = std::to_wstring(s.FilesNotInstalled) +
                              L" of the package's files could not be installed; the installation log names them.";
    s.log.WriteEvent(L" - WARNING: " + text);
    if (s.RunMode == definition::RunMode::Silent) s.notices.RecordSilent(L"Installed, but " + text, s.LogPath);
    s.ExitCode = base::kExitFilesNotInstalled;
}

}  // namespace

std::optional<FolderRefusal> InstallFolderRefusal(const RunState& s, const std::wstring& folder) {
    if (base::IsProtectedFolder(folder)) {
        return FolderRefusal{L"Error: " + folder + L" belongs to Windows or to all of your files, and cannot be this "
                                 L"program's own folder. Please choose a folder of its own, such as " +
                                 base::JoinPath(folder, s.ProgramName) + L".",
                             L"The installation folder is a folder of Windows or of the user: " + folder};
    }
    if (base::FileExistsPlain(folder)) {
        return FolderRefusal{L"Error: A file named " + folder + L" is where the installation folder should be. "
                                 L"Please choose another folder.",
                             L"A file is in the way of the installation folder: " + folder};
    }
    const std::size_t longestName = std::max<std::size_t>(phases::UninstallerName(s).size(), 12);
    if (folder.size() + 1 + longestName >= MAX_PATH) {
        return FolderRefusal{L"Error: The installation folder's path is too long: Windows could not start the "
                             L"program's uninstaller from it. Please choose a folder whose path has at most " +
                                 std::to_wstring(MAX_PATH - 2 - longestName) + L" characters.",
                             L"The installation folder's path is too long: " + folder};
    }
    return std::nullopt;
}

void ActOnCancelRequest(RunState& s) {
    if (s.frontEnd == nullptr || !s.CancelAllowed || !s.frontEnd->CancelRequested()) return;
    CancelInstallation(s);
}

InstallOutcome RunInstall(RunState& s, int errorExitCode) {
    s.FilesNotInstalled = 0;
    try {
        ClaimTheRun(s);
        s.journal.Clear();
        s.journal.OpenFile(JournalPath(s), s.ProgramName, s.LogPath);
        MakeInstallFolder(s);
        RunInstallation(s);
    } catch (const base::RuntimeError& error) {
        s.log.WriteCriticalError(error);
        EndFailedInstallation(s, error, errorExitCode);
    } catch (const base::SetupExit& exit) {
        // Whatever phase ended the run with a failure, the computer is left
        // as it was before.
        if (base::IsFailureExit(exit.code)) RollBackInstallation(s);
        throw;
    }
    if (!s.InstallRunning) {
        // The user chooses again; what this attempt changed is taken back so
        // that the next one starts from the computer as it was.
        TakeBackJournal(s);
        return InstallOutcome::SentBack;
    }
    if (s.FilesNotInstalled > 0) ReportFilesNotInstalled(s);
    // Complete: what waited aside for a rollback is not needed any more.
    s.journal.ForEachChange([](const journal::Change& change) {
        if (change.kind != journal::ChangeKind::FileSetAside) return;
        if (base::FolderExists(change.data)) base::RemoveFolderTree(change.data);
        else base::DeleteFileQuietly(change.data);
    });
    // An upgrade's temporary area stays only while it holds something.
    if (!s.TempFolder.empty()) ::RemoveDirectoryW(UpgradeTempFolder(s).c_str());
    s.journal.Discard();
    return InstallOutcome::Completed;
}

void RecoverInterruptedRun(RunState& s) {
    if (s.TempFolder.empty() || s.ProgramName.empty() || !HoldsTheRun(s)) return;
    const std::wstring path = JournalPath(s);
    if (!base::FileExistsPlain(path)) return;
    std::optional<journal::JournalFile> interrupted;
    try {
        interrupted = journal::ParseJournalFile(s.files.GetContents(path, fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError&) {
    }
    std::vector<std::wstring>& notes = s.LogNotes;
    notes.push_back(L" - An earlier installation of this package ended before it was complete (its journal: " + path +
                    L"); rolling it back");
    if (interrupted) {
        journal::UndoOptions options;
        options.mode = journal::UndoMode::Rollback;
        options.defaultView64 = s.InstallAs64Bit && s.os.OsIs64Bit;
        options.log = [&notes](const std::wstring& text) { notes.push_back(L" - Rollback: " + text); };
        options.carriedStayIn = CarriedFilesStayIn(s);
        const journal::UndoResult result = journal::UndoChanges(interrupted->changes, options);
        for (const std::wstring& left : result.notUndone) notes.push_back(L" - Rollback could not undo: " + left);
    } else {
        notes.push_back(L" - The journal could not be read; nothing was changed");
    }
    notes.push_back(L" - The interrupted installation was rolled back");
    base::DeleteFileQuietly(path);
}

}  // namespace engine
