/*
 * Stages a file that cannot be replaced because it is in use, and schedules Windows to move it
 * into place at the restart. InUseProcess makes the numbered in-use folder on the first such file
 * and keeps its number and base in s.run.inUse. It journals the change, copies the file there and
 * schedules the move. A versioned file also gets a line in the registration list, and the first
 * one sets up the logon helper, through scheduled tasks or a RunOnce value. At the end,
 * ScheduleInUseCleanup schedules the folders for deletion, but only when nothing is left to
 * register.
 */
#include "engine/in_use.h"

#include <vector>

#include "engine/driver_phases.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/resources.h"
#include "base/text.h"
#include "engine/create_folder.h"
#include "engine/file_copy.h"
#include "engine/task_creation.h"
#include "engine/task_items.h"
#include "journal/stored_forms.h"
#include "journal/task_service.h"
#include "records/companions.h"

namespace engine {

namespace {

constexpr wchar_t kRunOnceKey[] = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUNONCE";

// Creates each level of the tree under base, top level first. A single failed creation is ignored;
// only whether the full tree exists at the end decides the result.
bool MakeTree(const std::wstring& base) {
    const std::wstring tree = base::JoinPath(base, kInUseTree);
    for (const std::wstring& folder : FolderPrefixes(tree))
        if (!base::FolderExists(folder)) ::CreateDirectoryW(folder.c_str(), nullptr);
    return base::FolderExists(tree);
}

// Picks the lowest free number: with folders 1 and 2 present, k becomes 3.
bool MakeNumberedFolder(RunState& s) {
    const std::wstring tree = base::JoinPath(s.run.inUse.base, kInUseTree);
    int k = 1;
    while (base::FolderExists(base::JoinPath(tree, std::to_wstring(k)))) ++k;
    const std::wstring folder = base::JoinPath(tree, std::to_wstring(k));
    // Journaled before it is made. The record is withdrawn when both creation attempts fail, so
    // the journal never lists a folder that was not created.
    const journal::Journal::Id record = s.journal.Record({journal::ChangeKind::FolderCreated, folder});
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && !::CreateDirectoryW(folder.c_str(), nullptr)) {
        s.journal.Retract(record);
        return false;
    }
    s.run.inUse.folder = folder;
    s.run.inUse.folderNumber = k;
    return true;
}

// The numbered in-use folder of this run, made on the first file in use:
// under the all-users application data, else under the temporary folder.
void MakeInUseFolder(RunState& s) {
    s.run.inUse.base = s.CommonAppDataFolder;
    const bool treeMissing = !base::FolderExists(base::JoinPath(s.run.inUse.base, kInUseTree));
    const bool platformMissing = !base::FolderExists(base::JoinPath(s.run.inUse.base, kInUsePlatform));
    // How much of the tree this run made, for the cleanup: 2 when even the platform folder was
    // missing, 1 when only the in-use tree was, 0 when both existed.
    s.run.inUse.treeCreated = platformMissing ? 2 : treeMissing ? 1 : 0;
    // An empty common folder, or a tree that cannot be made there, moves the in-use work to the
    // temporary folder. The result of MakeTree there is left to the MakeNumberedFolder check
    // below.
    if (treeMissing && (s.run.inUse.base.empty() || !MakeTree(s.run.inUse.base))) {
        s.log.WriteEvent(L" - ERROR: Could not create folder: " + base::JoinPath(s.run.inUse.base, kInUseTree));
        s.log.WriteEvent(L" - Switching to use alternate folder: " + base::JoinPath(s.TempFolder, kInUseTree));
        s.run.inUse.base = s.TempFolder;
        MakeTree(s.run.inUse.base);
    }
    // When the numbered folder itself cannot be made, tree and folder are tried again under the
    // temporary folder. If that fails too, the run raises, since the staged file has nowhere to
    // go.
    if (!MakeNumberedFolder(s)) {
        const std::wstring failed = base::JoinPath(s.run.inUse.base, kInUseTree);
        const std::wstring alternate = base::JoinPath(s.TempFolder, kInUseTree);
        s.log.WriteEvent(L" - ERROR: Could not create folder: " + failed);
        s.log.WriteEvent(L" - Switching to use user alternate folder: " + alternate);
        s.run.inUse.base = s.TempFolder;
        if (!MakeTree(s.run.inUse.base) || !MakeNumberedFolder(s)) {
            s.log.WriteEvent(L" - ERROR: Could not create alternate folder either: " + alternate);
            s.log.WriteEvent(L" - This is serious. Generating an error.");
            throw base::RuntimeError(75, L"InUseProcess", L"Path/File access error: " + alternate);
        }
    }
    s.log.WriteEvent(L" - Created folder: " + s.run.inUse.folder);
}

// A new list opens with two header lines, the base folder and the program id. Each versioned file
// in use then appends one line with its target, its bitness and whether to register it. The list
// is reopened and closed for every line.
void AppendRegistrationLine(RunState& s, const std::wstring& target, bool is64, bool noRegister) {
    s.log.WriteEvent(L" - Write KVXregisf.dat to in-use folder");
    const std::wstring list = base::JoinPath(s.run.inUse.folder, kRegistrationList);
    const bool isNew = !base::FileExistsPlain(list);
    const int slot = s.files.FreeSlot();
    s.files.OpenForAppend(list, slot, s.DefinitionCodePage, true);
    if (isNew) {
        s.files.WriteText(slot, s.run.inUse.base, fileio::kCodePageAuto, true);
        s.files.WriteText(slot, s.ProgramId, fileio::kCodePageAuto, true);
    }
    s.log.WriteEvent(is64 ? L" - Write to KVXregisf.dat as 64-bit" : L" - Write to KVXregisf.dat as 32-bit");
    s.files.WriteText(slot, journal::RegistrationListLine(target, is64, !noRegister), fileio::kCodePageAuto, true);
    s.files.Close(slot);
}

void WriteRunOnceValue(RunState& s, const std::wstring& helper) {
    // Kind 0 in the arguments marks the RunOnce start, as against kinds 1 and 2 for the two logon
    // tasks.
    const std::wstring command = helper + L" " + records::ProcRegArguments(s.run.inUse.folder, 0);
    base::RegKey key;
    // The value name carries the program id, so each program has its own RunOnce entry, and a
    // later run of the same program overwrites it.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kRunOnceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr) ==
        ERROR_SUCCESS)
        ::RegSetValueExW(key.get(), (L"KVXRegMod" + s.ProgramId).c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

// The kind suffix keeps the administrator task and the SYSTEM task apart under one program id.
std::wstring LogonTaskName(const RunState& s, int kind) {
    return L"KVX Setup Installer Helper for " + s.ProgramId + L"-" + std::to_wstring(kind);
}

// The logon task of the administrator's context (kind 1) or of SYSTEM
// (kind 2), as a task definition.
std::wstring LogonTaskDefinition(const RunState& s, const std::wstring& helper, int kind) {
    // Kind 1 builds the administrator task; any other kind builds the SYSTEM task.
    const bool admin = kind == 1;
    std::vector<std::wstring> lines = {
        L"TaskName:" + LogonTaskName(s, kind),
        L"TaskDesc:This is used by the KVX Setup installer platform to process in-use system files after reboot. The "
        L"task is typically run once and then deleted.",
        L"TaskFolder:\\",
        L"TaskAuthor:KVX Setup Installer Platform",
        L"ActionEXE:" + helper,
        L"ActionEXEArgs:" + records::ProcRegArguments(s.run.inUse.folder, kind),
        L"ExecutionTimeLimit:PT5M",
        L"BlockHardTerminate:False",
        L"NoBatteryStart:False",
        L"StartWhenAvailable:False",
        L"MultipleInstances:2",
        L"LogonType:TASK_LOGON_INTERACTIVE_TOKEN",
        L"UserId:" + (admin ? s.ProcessAccountName : std::wstring(L"SYSTEM")),
        L"Hidden:False",
        L"RunElevated:True",
        L"RunElevatedCreateAnyway:False",
        L"RestartCount:2",
        admin ? L"RestartInterval:PT15M" : L"RestartInterval:PT20M",
        L"TriggerType:TASK_TRIGGER_LOGON",
    };
    // The administrator task is triggered by that account's logon. The SYSTEM task names no
    // trigger user and waits twenty seconds after the logon.
    if (admin) lines.push_back(L"TriggerUserId:" + s.ProcessAccountName);
    else lines.push_back(L"TriggerDelay:PT0M20S");
    lines.push_back(L"TriggerStopTime:NOW+7TNOW");
    lines.push_back(L"DeleteExpiredTaskAfter:PT30M");
    std::wstring text;
    // Each "key:value" line ends with CR LF, the text form ReadTaskDefinition parses.
    for (const std::wstring& line : lines) text += line + L"\r\n";
    return text;
}

// Creates one logon task; its result (0 when it could not be read or made).
int CreateLogonTask(RunState& s, const std::wstring& helper, int kind, long& error, bool& readable) {
    TaskSpec taskSpec;
    TaskRequest request;
    // Parsed as a CREATE request in the process account's context at the current local time. A
    // definition that cannot be read returns 0 and leaves error as it was.
    readable = ReadTaskDefinition(LogonTaskDefinition(s, helper, kind), L"CREATE", {s.ProcessAccountName, LocalNow()},
                                  taskSpec, request);
    if (!readable) return 0;
    const TaskCreation created = CreateScheduledTask(taskSpec, DefaultTaskAuthor(s), LocalNow());
    LogSubmittedDefinition(s, created.submitted);
    error = created.errorNumber;
    // Taken away again by a rollback, and by the uninstaller should the
    // program go before the restart does.
    if (created.result != 0) {
        s.UninstallTaskRecords.push_back({false, taskSpec.TaskName, taskSpec.TaskFolder});
        RecordCreatedTask(s, taskSpec.TaskName, taskSpec.TaskFolder);
    }
    return created.result;
}

// Logon tasks where the Task Scheduler service works (they run elevated
// without a prompt), the RunOnce value where it does not.
void ArrangeLogonStart(RunState& s, const std::wstring& helper) {
    const wchar_t* const kRunOnceInstead = L"so do Pre-Vista way: Write RunOnce key to KVXExtraProc program which will "
                                           L"just process the registering of sys files after restart";
    // Windows with a major version of 5 or lower, or with no Task Scheduler 2.0, goes straight to
    // RunOnce.
    if (s.os.OsMajor <= 5 || !journal::IsTaskSchedulerAvailable()) {
        s.log.WriteEvent(L" - This is Pre-Vista OS or Task Scheduler 2.0 not available, so write RunOnce key to "
                                  L"KVXExtraProc program which will just process the registering of sys files after restart");
        WriteRunOnceValue(s, helper);
        return;
    }
    s.log.WriteEvent(L" - Attempt creating Task Scheduler tasks for KVXExtraProc to process the registering of "
                              L"sys files after restart");
    long error = 0;
    bool readable = false;
    // The SYSTEM task is tried only after the administrator task was made. A failed administrator
    // task falls back to RunOnce, while a failed SYSTEM task is only logged.
    if (CreateLogonTask(s, helper, 1, error, readable) == 0) {
        s.log.WriteEvent(readable ? L" - Task scheduler didn't work (Error " + std::to_wstring(error) + L"), " +
                                                 kRunOnceInstead
                                           : std::wstring(L" - Task scheduler didn't work (ReadTS failed), ") +
                                                 kRunOnceInstead);
        WriteRunOnceValue(s, helper);
        return;
    }
    s.log.WriteEvent(L" - Task scheduler logon task created for Admin context: " + LogonTaskName(s, 1));
    s.log.WriteEvent(CreateLogonTask(s, helper, 2, error, readable) != 0
                                  ? L" - Task scheduler logon task created for SYSTEM context: " + LogonTaskName(s, 2)
                                  : L" - Error: Could not create task for SYSTEM context: " + LogonTaskName(s, 2));
}

// The helper that registers the staged libraries after the restart is the
// uninstaller under another name, started once at the next logon.
void SetUpLogonHelper(RunState& s) {
    const std::wstring helper = base::JoinPath(s.run.inUse.folder, records::kUninstallerExtraProcName);
    if (!base::FileExistsPlain(helper)) {
        const std::wstring installed = base::JoinPath(s.InstallFolder, phases::UninstallerName(s));
        s.log.WriteEvent(L" - Copying uninstaller to in-use folder as KVXExtraProc.exe");
        // When there is no uninstaller name or the copy from the install folder fails, the
        // uninstaller is extracted from this setup's own resources instead.
        if (s.UninstallerExeName.empty() || !::CopyFileW(installed.c_str(), helper.c_str(), FALSE)) {
            s.log.WriteEvent(L" - Decompressing uninstaller to in-use folder as KVXExtraProc.exe");
            base::ExtractRcData(s.Instance, records::kUninstallerResourceId, helper);
        }
    }
    ArrangeLogonStart(s, helper);
    // Set after the logon start is arranged, so only the first versioned file in use of the run
    // does this work.
    s.run.inUse.helperReady = true;
}

// Returns the short form only when GetShortPathNameW fits it into the 520-character buffer. A
// result of 0 (failure, e.g. a path that does not exist yet) or of 520 or more (the size it would
// need) gives back the path unchanged.
std::wstring ShortName(const std::wstring& path) {
    wchar_t buffer[520] = {};
    const DWORD n = ::GetShortPathNameW(path.c_str(), buffer, 520);
    return n > 0 && n < 520 ? std::wstring(buffer, n) : path;
}

}  // namespace

void ScheduleRebootReplace(RunState& s, bool redirectionOn, const std::wstring& staged,
                           const std::wstring& target) {
    // With redirection on, SystemFolder\a.dll becomes SystemFolder32\a.dll, the file this process
    // meant, because the delayed move is done outside this process.
    std::wstring realTarget = target;
    if (s.os.OsIs64Bit && redirectionOn && !s.SystemFolder.empty() && !s.SystemFolder32.empty())
        base::ReplaceAllNoCase(realTarget, s.SystemFolder, s.SystemFolder32);
    const std::wstring shortStaged = ShortName(staged);
    // An empty target makes this a delayed delete of staged, which the cleanup uses for empty
    // folders as well as files.
    if (realTarget.empty()) {
        s.log.WriteEvent(L" - Reboot delete op: " + shortStaged);
        ::MoveFileExW(shortStaged.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    s.log.WriteEvent(L" - Reboot move op: " + shortStaged + L"<TO>" + realTarget);
    // Windows 2000 (version 5.0) also gets the target by its short name; later versions take the
    // full path.
    const bool windows2000 = s.os.OsMajor == 5 && s.os.OsMinor == 0;
    const std::wstring to = windows2000 ? ShortName(realTarget) : realTarget;
    ::MoveFileExW(shortStaged.c_str(), to.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
}

// counter numbers the staged copy, so each file in use of the run gets its own name in the in-use
// folder.
void InUseProcess(RunState& s, int counter, const std::wstring& source, const std::wstring& target,
                  bool versioned, bool is64, bool noRegister) {
    s.log.WriteEvent(L" - File is IN USE!  Will set to overwrite on reboot.");
    // folderNumber 0 means no in-use folder yet; the first file in use of the run makes it.
    if (s.run.inUse.folderNumber == 0) MakeInUseFolder(s);
    const std::wstring staged = base::JoinPath(s.run.inUse.folder, L"kvxprocren" + std::to_wstring(counter) + L".dat");
    s.log.WriteEvent(L" - Writing file for reboot replace as: " + staged);
    // A library's line in the records comes from its counting; any other
    // file in use is listed as installed here.
    journal::Change change{journal::ChangeKind::ReplacedAtRestart, target, staged};
    change.rollbackOnly = versioned;
    // Journaled before the copy, so a copy that raises still leaves the staged file and its target
    // on record for a rollback.
    s.journal.Record(std::move(change));
    BestFileCopy(s, source, staged, false, s.FromCdFlag, -1, 0);
    s.log.WriteEvent(L" - Now setting up reboot replace operation");
    ScheduleRebootReplace(s, !s.redirection.off(), staged, target);
    // Every file in use needs the restart, whether or not it must be registered.
    s.run.outcome.restartNeeded = true;
    if (!versioned) return;
    // A library to register keeps the in-use folder past the restart: registration true makes
    // ScheduleInUseCleanup leave the folder for the helper.
    s.run.inUse.registration = true;
    AppendRegistrationLine(s, target, is64, noRegister);
    if (!s.run.inUse.helperReady) SetUpLogonHelper(s);
}

void ScheduleInUseCleanup(RunState& s) {
    const FilesInUse& inUse = s.run.inUse;
    // There is nothing to clean when no folder was made, and the folder is kept while the helper
    // still needs the registration list inside it.
    if (inUse.folderNumber <= 0 || inUse.registration) return;
    // Scheduled after every staged move of the run, so the moves come earlier in the pending list.
    // The parent levels follow in that order and are deleted only if this run created them, as
    // treeCreated records.
    ScheduleRebootReplace(s, false, inUse.folder, L"");
    if (inUse.treeCreated >= 1) ScheduleRebootReplace(s, false, base::JoinPath(inUse.base, kInUseTree), L"");
    if (inUse.treeCreated == 2) ScheduleRebootReplace(s, false, base::JoinPath(inUse.base, kInUsePlatform), L"");
}

}  // namespace engine
