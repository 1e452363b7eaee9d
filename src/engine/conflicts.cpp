#include "engine/conflicts.h"

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "engine/driver_phases.h"
#include "engine/file_listing.h"
#include "engine/restart_manager.h"
#include "engine/running_processes.h"

namespace engine {

namespace {

constexpr std::size_t kBatchLimit = 1000;

// What the check collects on its way, and the Restart Manager session with
// the files not yet handed to it.
struct Check {
    RunState& s;
    std::vector<RunningProcess> running;
    RestartManagerSession rm;
    std::vector<std::wstring> batch;
    std::vector<ProcessToEnd> toEnd;
    bool inProgramFolder = false;  // a conflicting program lies in the program folder
};

void FlushBatch(Check& c) {
    c.rm.Register(c.batch);
    c.batch.clear();
}

// Restart Manager looks at every existing target file in mode 1, at all
// but programs in mode 2; the internet updater is left alone, it may be
// the program running this setup.
void OfferToSession(Check& c, const std::wstring& candidate) {
    if (!c.rm.Active()) return;
    const std::wstring upper = base::UpperCase(candidate);
    const bool modeTakes = c.s.ProcessCloseMode == 1 ||
                           (c.s.ProcessCloseMode == 2 && upper.find(L".EXE") == std::wstring::npos);
    if (!modeTakes || upper.find(L"KVXINTERNETUPDATER.EXE") != std::wstring::npos) return;
    c.batch.push_back(candidate);
    if (c.batch.size() >= kBatchLimit) FlushBatch(c);
}

void NoteConflict(Check& c, const std::wstring& path, const RunningProcess& p, bool setsFlag) {
    if (!AddProcessToEnd(c.toEnd, p.id, p.path)) return;
    c.s.log.WriteEvent(L" - Interferring Process: " + path);
    c.s.InterferingProcessList += path + L"\r\n";
    if (setsFlag && base::IsPathInside(path, c.s.InstallFolder)) c.inProgramFolder = true;
}

// Every process running from the candidate file.
void TestCandidate(Check& c, const std::wstring& candidate, bool setsFlag = true) {
    for (const RunningProcess& p : c.running)
        if (base::EqualsNoCase(p.path, candidate)) NoteConflict(c, candidate, p, setsFlag);
}

// A 32-bit installation on 64-bit Windows writes to the 32-bit system
// folder whatever the item says.
std::wstring MappedTarget(const RunState& s, std::wstring target, bool placeholders) {
    if (s.os.OsIs64Bit && !s.InstallAs64Bit && !s.SystemFolder.empty() && !s.SystemFolder32.empty())
        base::ReplaceAllNoCase(target, s.SystemFolder, s.SystemFolder32);
    if (!placeholders) return target;
    base::ReplaceAllNoCase(target, L"<SYSTEMFOLDER32BIT>", s.os.OsIs64Bit ? s.SystemFolder32 : s.SystemFolder);
    if (s.os.OsIs64Bit) base::ReplaceAllNoCase(target, L"<SYSTEMFOLDER64BIT>", s.SystemFolder);
    return target;
}

std::wstring FolderPart(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A pattern item: each file of the package folder that matches stands for
// the same file below the target folder; only those that exist there can
// be in use.
void CheckPatternItem(Check& c, std::wstring source, const std::wstring& target) {
    const bool recursive = base::EndsWithNoCase(source, L"<RECURSIVE>");
    if (recursive) source.resize(source.size() - 11);
    const std::wstring sourceFolder = FolderPart(source);
    const std::vector<std::wstring> patterns = SplitPatterns(source.substr(sourceFolder.size() + 1));
    std::wstring targetFolder = target;
    if (targetFolder.substr(FolderPart(targetFolder).size()).find(L"*.") != std::wstring::npos)
        targetFolder = FolderPart(targetFolder);
    targetFolder = base::WithoutTrailingBackslash(targetFolder);
    // Reading a folder costs about as much as looking at its files: a
    // pattern taking every file keeps what the recursive walk saw.
    std::vector<ListedFolder> folders;
    if (recursive) folders = ListFoldersRecursively(sourceFolder, kMaxListedFolders, MatchesEveryFile(patterns));
    else folders.push_back({sourceFolder, {}, {}, false});
    std::size_t fileCount = 0;
    for (ListedFolder& folder : folders) {
        const std::vector<ListedFile> files = folder.filesKept ? folder.TakeFiles() : MatchingFiles(folder.path, patterns);
        // A target folder that is not there holds none of the files: one
        // look-up for the folder instead of a failed one for each file (in
        // a first installation, every file).  A folder that cannot be
        // looked at has its files looked at one by one.
        const std::wstring targetBelow = targetFolder + folder.path.substr(sourceFolder.size());
        const bool folderMissing = !targetBelow.empty() && !base::FolderExistsOrUnreadable(targetBelow);
        for (const ListedFile& file : files) {
            if (++fileCount > kMaxListedFiles) return;
            if (folderMissing) continue;
            const std::wstring candidate = targetBelow + L"\\" + file.name;
            if (::GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            OfferToSession(c, candidate);
            if (base::ContainsNoCase(candidate, L".EXE")) TestCandidate(c, candidate);
        }
    }
}

void CheckItem(Check& c, const std::wstring& source, const std::wstring& target) {
    if (source.find(L"*.") != std::wstring::npos) {
        CheckPatternItem(c, source, target);
        return;
    }
    OfferToSession(c, target);
    TestCandidate(c, target);
}

// Every ".EXE" below a folder, tested as an installed file would be.
void CheckProgramsBelow(Check& c, const std::wstring& folder, bool setsFlag) {
    for (const ListedFolder& f : ListFoldersRecursively(folder, kMaxListedFolders, false))
        for (const ListedFile& file : MatchingFiles(f.path, {L"*.exe"}))
            TestCandidate(c, f.path + L"\\" + file.name, setsFlag);
}

// Windows XP x64 and Server 2003 x64 do not give 32-bit processes the
// paths of 64-bit ones: the programs in the folder are compared instead.
bool IsXp64(const RunState& s) { return s.os.OsIs64Bit && s.os.OsMajor == 5 && s.os.OsMinor > 0; }

void CheckFolderProcesses(Check& c, const std::wstring& folder, bool setsFlag) {
    if (IsXp64(c.s)) {
        c.s.log.WriteEvent(L" - XP x64/2003 x64 special process test code is being used");
        CheckProgramsBelow(c, folder, setsFlag);
        return;
    }
    for (const RunningProcess& p : c.running)
        if (base::IsPathInside(p.path, folder)) NoteConflict(c, p.path, p, setsFlag);
}

void AskRestartManager(Check& c) {
    if (c.rm.Active() && !c.batch.empty()) FlushBatch(c);
    if (!c.rm.Active()) return;
    RunState& s = c.s;
    std::vector<AffectedProcess> affected;
    DWORD reasons = 0;
    const auto answer = c.rm.AffectedProcesses(affected, reasons);
    if (answer == RestartManagerSession::Answer::None) {
        s.log.Write(L"");
        s.log.WriteEvent(L" - Note: No conflicting processes were found via RM.");
    } else {
        // An old version's uninstaller may have to wait for each of them too.
        s.run.conflicts.restartManagerProcesses = static_cast<int>(affected.size());
        s.log.WriteEvent(L" - Check for any other running processes affected by files to install");
        for (const AffectedProcess& p : affected) {
            bool listed = false;
            for (const ProcessToEnd& e : c.toEnd) listed = listed || e.id == p.id;
            if (listed) continue;
            s.log.WriteEvent(L" - Interferring Process: " + p.name + L" - Process ID: " + std::to_wstring(p.id));
            s.InterferingProcessList += p.name + L" (Process ID: " + std::to_wstring(p.id) + L")\r\n";
        }
        if (answer == RestartManagerSession::Answer::FoundNeedsReboot && reasons != 0) {
            s.log.Write(L"");
            s.log.WriteEvent(L" - WARNING: It has been determined that one or more of the processes to be "
                                      L"closed cannot be closed now and might require a reboot. The reasons given for "
                                      L"this are as follows: " + RebootReasonsText(reasons));
            s.log.WriteEvent(L" - RM processing suspended. Will continue with non-RM-process code.");
        }
    }
    if (answer != RestartManagerSession::Answer::Found || s.ProcessCloseMode == 0 || s.ProcessCloseMode == 3)
        c.rm.End();
}

void EndWithFailureReport(RunState& s) {
    s.notices.CloseLog();
    s.notices.End(base::kExitConflictingProcesses);
}

// The programs could not be ended twice over.
void ReportNotEnded(Check& c) {
    RunState& s = c.s;
    s.log.WriteEvent(L" - Still failed.  Will alert user to close their programs manually, then continue.");
    s.log.WriteEvent(L" - Updated list of running processes is below to help in aiding what processes may "
                              L"still be conflicting.");
    LogRunningProcesses(s, ListRunningProcesses(), L"BEGIN UPDATED LIST OF RUNNING PROCESSES",
                        L"END UPDATED LIST OF RUNNING PROCESSES");
    if (phases::IsPatch(s) && s.RunMode == definition::RunMode::Silent) {
        s.notices.RecordSilent(L"One or more of your open processes needed to be closed for install to be "
                               L"successful, but couldn't be automatically ended.", L"");
        EndWithFailureReport(s);
    }
    // Nobody could answer a box in a silent run; the log says it, and the
    // files those programs hold are replaced at the next restart.
    if (s.RunMode == definition::RunMode::Silent) return;
    s.PendingMessage = L"One or more of the processes that needed to be closed for install to be successful, "
                       L"couldn't be ended. It is recommended that you manually close all of your non-Setup-related "
                       L"open programs before clicking OK.";
    s.notices.Show(s.PendingMessage, L"");
}

void CloseConflictingPrograms(Check& c) {
    RunState& s = c.s;
    s.log.WriteEvent(L" - User wants them to end or this is a silent install, so we'll kill the processes");
    bool rmSucceeded = false;
    if (c.rm.Active()) {
        phases::AdvanceProgress(s);
        s.ProcessesShutDown = true;
        s.waits->Wait(300);
        s.log.WriteEvent(L" - Attempting to use RM to gracefully (or forcefully if need be) shutdown "
                                  L"conflicting processes.");
        rmSucceeded = c.rm.ShutDown();
        s.log.WriteEvent(rmSucceeded ? L" - RM shutdown of processes succeeded. Will continue with "
                                                L"non-RM-process code."
                                              : L" - WARNING: RM shutdown of processes seemed to partially or fully "
                                                L"fail. Will continue with non-RM-process code.");
        c.rm.End();
    }
    if (c.toEnd.empty()) return;
    s.log.WriteEvent(L" - Now attempting non-RM-process stop.");
    if (EndProcesses(c.toEnd)) {
        s.log.WriteEvent(L" - Processes killed successfully - now continuing");
        // Windows lets go of a dead program's files a moment after it ends.
        s.waits->Wait(rmSucceeded && s.ProcessCloseMode == 1 ? 3000 : 6000);
        return;
    }
    s.log.WriteEvent(L" - One or more processes couldn't be stopped - trying again");
    s.log.WriteEvent(L" - Trying again.");
    if (EndProcesses(c.toEnd)) {
        s.log.WriteEvent(L" - Retry seemed to work. Continuing on.");
        return;
    }
    ReportNotEnded(c);
}

void LeavePrograms(Check& c) {
    RunState& s = c.s;
    c.rm.End();
    if (phases::IsUpgrade(s) && base::EqualsNoCase(s.FoundFolder, s.InstallFolder) && c.inProgramFolder) {
        s.log.WriteEvent(L" - The user doesn't want them to end, but this is an upgrade where the OLD folder "
                                  L"and NEW folder are the same and one of the processes is in the folder - cannot "
                                  L"continue.");
        const std::wstring message =
            L"Because of the nature of this upgrade, since you chose not to end the interferring processes, the "
            L"upgrade cannot continue.  You should manually close all open programs and then try again.";
        s.notices.Report(message, message, L"", L"");
        EndWithFailureReport(s);
    }
    s.log.WriteEvent(L" - User doesn't want them to end, so we'll leave the processes alone");
}

void Decide(Check& c) {
    RunState& s = c.s;
    if (s.ProcessCloseMode < 1) {
        s.log.WriteEvent(L" - WARNING: Due to developer choice, any conflicting processes as listed above "
                                  L"will NOT be closed. This may greatly increase the chance of a reboot being "
                                  L"required and/or errors occuring during install.");
    } else if (c.rm.Active() || !c.toEnd.empty()) {
        s.log.WriteEvent(L" - One or more interferring currently running processes found - prompt user to "
                                  L"end them");
        // Only the wizard asks; passive and silent runs, and a run that shows
        // nothing, agree.
        const bool agreed = s.frontEnd == nullptr || s.frontEnd->AskClosePrograms(s.InterferingProcessList);
        if (agreed) CloseConflictingPrograms(c);
        else LeavePrograms(c);
    } else {
        s.log.WriteEvent(L" - No problematic currently running processes found.");
    }
    s.log.Write(L"");
}

}  // namespace

void ResolveConflictingProcesses(RunState& s) {
    Check c{s, {}, {}, {}, {}, false};
    s.log.WriteEvent(L" - Get the running processes");
    s.log.WriteEvent(L" - ProcessCloseMode is " + std::to_wstring(s.ProcessCloseMode));
    c.running = ListRunningProcesses();
    if (!c.running.empty())
        LogRunningProcesses(s, c.running, L"BEGIN LISTING RUNNING PROCESSES", L"END LISTING RUNNING PROCESSES");
    s.InterferingProcessList.clear();
    if ((s.ProcessCloseMode == 1 || s.ProcessCloseMode == 2) && s.os.OsMajor > 5) c.rm.Start();

    s.log.WriteEvent(L" - Check to see if any files specified in the target install paths are running");
    for (const definition::FileItem& item : s.items.InstallFiles) {
        if (item.TargetPath.empty()) continue;
        CheckItem(c, item.SourcePath, MappedTarget(s, item.TargetPath, true));
    }
    if (phases::IsUpgrade(s) && !s.items.UpgradeFileItems.empty()) {
        s.log.WriteEvent(L" - Check to see if any files specified in the upgradefiles target paths are running");
        for (const definition::UpgradeFileItem& item : s.items.UpgradeFileItems)
            if (!item.To.empty()) CheckItem(c, item.From, MappedTarget(s, item.To, false));
    }
    const bool patchOrUpgrade = phases::IsPatchOrUpgrade(s);
    if (!s.UpdateCloseProcess.empty() && patchOrUpgrade && (!c.rm.Active() || s.ProcessCloseAll)) {
        s.log.Write(L"");
        s.log.WriteEvent(L" - Now checking for any instances of: " + s.UpdateCloseProcess);
        for (const RunningProcess& p : c.running)
            if (base::ContainsNoCase(p.path, s.UpdateCloseProcess)) NoteConflict(c, p.path, p, false);
    }
    if (s.ProcessCloseAll) {
        s.log.WriteEvent(L" - Check for any running programs in/under the install folder");
        CheckFolderProcesses(c, s.InstallFolder, true);
    }
    const bool otherFolder = !s.FoundFolder.empty() && !base::EqualsNoCase(s.FoundFolder, s.InstallFolder);
    if ((phases::IsUpgrade(s) || (patchOrUpgrade && s.ProcessCloseAll)) && otherFolder) {
        s.log.WriteEvent(L" - Check if any patch/upgrade path files are currently running processes");
        CheckFolderProcesses(c, s.FoundFolder, false);
        if (!IsXp64(s) && c.rm.Active())
            for (const ListedFile& file : MatchingFiles(s.FoundFolder, {L"*.*"}))
                OfferToSession(c, s.FoundFolder + L"\\" + file.name);
    }
    AskRestartManager(c);
    Decide(c);
}

}  // namespace engine
