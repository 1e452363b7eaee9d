/*
 * Runs the file-copying phase. RunFileInstallation first decides whether the program folder may be
 * overwritten; when it may not, it refuses before any copy if a single-file target already exists
 * there. It then hands each install item to RunItem, which picks one handler by target kind. Each
 * failure is sorted by the item's error mode into a skipped step or a failed installation. One
 * PhaseState carries the overwrite decision, progress counters, bitness and retry flag across all
 * items, and the bar always moves kFilePhaseProgressSteps times.
 */
#include "engine/file_phase.h"

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text.h"
#include "engine/driver_phases.h"
#include "engine/fault_points.h"
#include "engine/file_backups.h"
#include "engine/file_items.h"
#include "engine/file_phase_state.h"
#include "engine/file_work.h"
#include "engine/install_failure.h"
#include "engine/rollback.h"

namespace engine {

// With fewer items than steps every item gets a point; otherwise every step-th item does, capped
// at the step count. With 25 items the step is 2, giving 1, 3, ..., 21 (eleven points). With 5
// items the points are 1 to 5, leaving six steps. Zero items give no points.
std::vector<int> ProgressPoints(int itemCount) {
    const int step = itemCount < kFilePhaseProgressSteps ? 1 : itemCount / kFilePhaseProgressSteps;
    std::vector<int> points;
    for (int n = 1; n <= itemCount && static_cast<int>(points.size()) < kFilePhaseProgressSteps; n += step)
        points.push_back(n);
    return points;
}

// The same spreading for folders, and a zero or negative budget gives nothing. With 10 folders and
// 3 steps the step is 3, giving 1, 4, 7; with 2 folders and 5 steps, 1 and 2.
std::vector<int> FolderProgressPoints(int folders, int steps) {
    std::vector<int> points;
    if (steps <= 0) return points;
    const int step = folders >= steps ? folders / steps : 1;
    for (int n = 1; n <= folders && static_cast<int>(points.size()) < steps; n += step) points.push_back(n);
    return points;
}

namespace {

constexpr wchar_t kFilesExistShort[] = L"One or more of the files that need to be installed already exist in the target folder.";

// True when any file matching kvxun*.dat lies directly in the folder; a missing folder counts as
// none.
bool HasKvxunFile(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(base::JoinPath(folder, L"kvxun*.dat").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    return true;
}

// A patch may always overwrite. Otherwise the overwrite flag is needed, and the folder must hold
// no kvxun*.dat file. It must also either be the folder an upgrade found, or have the program name
// in its path; an empty program name never passes that test.
bool OverwriteAllowed(const RunState& s) {
    if (phases::IsPatch(s)) return true;
    if (!s.ProgramFolderOverwrite) return false;
    const bool installed = HasKvxunFile(s.InstallFolder);
    if (phases::IsUpgrade(s) && base::EqualsNoCase(s.FoundFolder, s.InstallFolder) && !installed) return true;
    return !s.ProgramName.empty() && base::ContainsNoCase(s.InstallFolder, s.ProgramName) && !installed;
}

// A single file of the package already lies where overwriting is refused.
bool ConflictingFileExists(const RunState& s) {
    // Skipped: the uninstaller in slot 0, NoUpgrade 2 items (RunItem ignores them too), pattern
    // items, and targets in the system folder or outside the install folder. Any other existing
    // target is a conflict.
    for (std::size_t i = 0; i < s.items.InstallFiles.size(); ++i) {
        const definition::FileItem& item = s.items.InstallFiles[i];
        if (i == 0 && s.items.UninstallerSlot) continue;
        if (item.NoUpgrade == 2 || IsPatternSource(item.SourcePath)) continue;
        if (base::PathIsInside(item.TargetPath, s.SystemFolder)) continue;
        if (!base::PathIsInside(item.TargetPath, s.InstallFolder)) continue;
        if (::GetFileAttributesW(item.TargetPath.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    }
    return false;
}

// PendingMessage keeps the language text in every mode; wizard mode shows it, silent mode records
// it with the short text. The exit code is set either way.
void ReportFilesExist(RunState& s) {
    s.PendingMessage = s.LangText(definition::LangString::FilesExistInTargetFolder);
    if (s.RunMode == definition::RunMode::Wizard) s.notices.Show(s.PendingMessage, L"");
    else if (s.RunMode == definition::RunMode::Silent) s.notices.RecordSilent(kFilesExistShort, s.PendingMessage);
    s.ExitCode = base::kExitFilesExist;
}

// A backup-flush error is swallowed so the error in hand is still reported. The log gets a
// recorded folder-creation error in preference; EndFailedInstallation gets the one passed in and
// does not return.
[[noreturn]] void FailInstallation(files::PhaseState& st, const base::RuntimeError& error) {
    RunState& s = st.s;
    try {
        FlushBackupIndexes(s);
    } catch (const base::RuntimeError&) {
    }
    const base::RuntimeError reported = s.run.filesDone.createFolderError ? *s.run.filesDone.createFolderError : error;
    s.log.WriteCriticalError(reported);
    s.notices.CloseLog();
    EndFailedInstallation(s, error, base::kExitInstallError);
}

void RunItem(files::PhaseState& st, std::size_t index) {
    RunState& s = st.s;
    // A copy: the item's overwrite mode may change for this run only.
    definition::FileItem item = s.items.InstallFiles[index];
    s.log.Write(L"");
    s.log.WriteEvent(L" - Processing file (ERROR MODE " + std::to_wstring(item.ErrorMode) + L"): " +
                                  item.SourcePath + L"<TO>" + item.TargetPath);
    if (!files::AccessViewAllows(s, item)) return;
    if (item.NoUpgrade == 2) {
        s.log.WriteEvent(L" - Ignoring this item since <NOUPGRADE> flag found. This is an upgrade install "
                                  L"and target will likely exist from upgraded data.");
        return;
    }
    // The error is raised inside Step so the item's error mode decides: mode 0 counts a failed
    // step, a higher mode ends the installation. The device-name check below works the same way.
    if (base::ContainsNoCase(item.TargetPath, L"<FOLDERNOTFOUND>")) {
        s.log.WriteEvent(L" - ERROR: The folder could not be located - NOT copied.");
        files::Step(st, item, [&] {
            throw base::RuntimeError(76, L"RunFileInstallation", L"Path not found: " + item.TargetPath);
        });
        return;
    }
    // Compared from here on (program folder, system and fonts folders) as
    // the place it names, however the definition spelled it.
    item.TargetPath = base::NormalisePath(item.TargetPath);
    if (base::IsDeviceName(item.TargetPath)) {
        s.log.WriteEvent(L" - ERROR: The target names a device, not a file - NOT copied.");
        files::Step(st, item, [&] {
            throw base::RuntimeError(75, L"RunFileInstallation", L"Not a file name: " + item.TargetPath);
        });
        return;
    }
    s.log.WriteEvent(L" - Getting just the folder path and just the filename of the TARGET");
    s.log.WriteEvent(L" - Getting just the folder path and just the filename of the SOURCE");
    const std::wstring targetFolder = files::FolderOf(item.TargetPath);
    st.fontsMode = base::PathIsInside(targetFolder, s.FontsFolder);
    if (st.fontsMode)
        s.log.WriteEvent(L" - Fonts folder detected for the target and the font(s) will be installed using "
                                  L"the Admin-mode processing.");
    s.log.WriteEvent(L" - Starting Conditional Testing");
    // Each item starts from the package's redirection and bitness, because a system or library
    // handler may switch either one for its own item.
    files::RestorePackageRedirection(st, false);
    st.bitness = s.InstallAs64Bit ? 64 : 32;

    // Order matters: a system-folder target goes to the system handler even when it is a library
    // or slot 0. Slot 0 reaches the uninstaller handler only when its target is neither a system
    // file nor a non-pattern library.
    if (files::IsSystemFile(s, item.TargetPath)) {
        files::InstallSystemFile(st, item);
    } else if (files::IsVersionedLibrary(item.TargetPath) && !IsPatternSource(item.SourcePath)) {
        s.log.WriteEvent(L" - File is a DLL/OCX that's not going to system folder");
        if (!files::EnsureTargetFolder(st, item, targetFolder)) return;
        files::InstallVersionedLibrary(st, item, item.SourcePath, item.TargetPath, true);
    } else if (index == 0 && s.items.UninstallerSlot) {
        files::InstallUninstaller(st, item);
    } else if (IsPatternSource(item.SourcePath)) {
        files::InstallPattern(st, item);
    } else {
        files::InstallSingleFile(st, item);
    }
}

}  // namespace

// Looks for "*." only from the last backslash on. "C:\pkg\*.dll" is a pattern; a folder named
// "a*.b" holding a plain file name is not. Without a backslash the whole text is searched.
bool IsPatternSource(const std::wstring& source) {
    const std::size_t slash = source.rfind(L'\\');
    return source.find(L"*.", slash == std::wstring::npos ? 0 : slash) != std::wstring::npos;
}

FilePhaseResult RunFileInstallation(RunState& s) {
    s.run.filesDone.overwrittenFiles = 0;
    s.run.filesDone.createFolderError.reset();
    files::PhaseState st{s};
    st.overwriteAllowed = OverwriteAllowed(s);
    if (!st.overwriteAllowed) {
        s.log.WriteEvent(L" - Overwriting in or under the program installation folder has been disallowed "
                                  L"either by install creator's choice or because the program folder to install to "
                                  L"does not contain the program name or already has an KVX Setup installed program "
                                  L"in it.");
        s.log.WriteEvent(L" - Check to see if any single-file install lines for files to install already "
                                  L"exist in the path the user wants to install to");
        if (ConflictingFileExists(s)) {
            ReportFilesExist(s);
            return FilePhaseResult::GoBack;
        }
    }
    const int count = static_cast<int>(s.items.InstallFiles.size());
    const std::vector<int> points = ProgressPoints(count);
    // Steps the items do not take are left for pattern-item folders or for the end. For example, 5
    // items take 5 points and leave 6.
    st.remainingSteps = kFilePhaseProgressSteps - static_cast<int>(points.size());
    s.log.WriteEvent(L" - Start looping through files to install");
    if (s.frontEnd) {
        const FileWork work = MeasureFileWork(s);
        s.frontEnd->PlanWork(kFilePhaseProgressSteps, work.bytes, work.files);
    }

    std::size_t nextPoint = 0;
    for (int n = 1; n <= count && !st.goBack; ++n) {
        if (nextPoint < points.size() && points[nextPoint] == n) {
            ++nextPoint;
            phases::AdvanceProgress(s);
        }
        try {
            RunItem(st, static_cast<std::size_t>(n - 1));
            files::EndRetryAtItemEnd(st);
            // A folder-creation error recorded during the item is rethrown so it meets the same
            // error-mode handling as a thrown one.
            if (s.run.filesDone.createFolderError) throw *s.run.filesDone.createFolderError;
        } catch (const files::FatalFileError& error) {
            files::EndRetryAfterError(st);
            FailInstallation(st, error);
        } catch (const base::RuntimeError& error) {
            files::EndRetryAfterError(st);
            if (s.items.InstallFiles[n - 1].ErrorMode > 0 || error.number() == kDiskFull) FailInstallation(st, error);
            ++st.failedSteps;
        }
        CheckFaultPoint(FaultPoint::AfterFileItem, n);
    }

    // The phase always makes its full number of steps.
    for (std::size_t i = nextPoint; i < points.size(); ++i) phases::AdvanceProgress(s);
    // Folder steps not made are made here. With 6 left and 4 made during folders, 2 more moves
    // bring the total to 11.
    for (int i = st.folderStepsMade; i < st.remainingSteps; ++i) phases::AdvanceProgress(s);
    try {
        FlushBackupIndexes(s);
        files::RestorePackageRedirection(st, true);
    } catch (const base::RuntimeError& error) {
        FailInstallation(st, error);
    }
    FinishBackupFolders(s);
    // Failed steps reach FilesNotInstalled only on completion. A goBack set by a handler rolls
    // back what was copied and reports the existing files.
    if (!st.goBack) {
        s.FilesNotInstalled += st.failedSteps;
        return FilePhaseResult::Completed;
    }
    RollBackInstallation(s);
    ReportFilesExist(s);
    return FilePhaseResult::GoBack;
}

}  // namespace engine
