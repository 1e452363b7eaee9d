// Phases 19-34: from the uninstall definition file's name to the end of the
// installation.
#include <shlobj.h>

#include "base/notices.h"
#include "base/text.h"
#include "engine/account_rights_phase.h"
#include "engine/add_remove_programs_entry.h"
#include "engine/driver_phases.h"
#include "engine/execution_level.h"
#include "engine/in_use.h"
#include "engine/no_uac_shortcuts.h"
#include "engine/patch_removal.h"
#include "engine/patch_record.h"
#include "engine/patch_shortcut.h"
#include "engine/permissions.h"
#include "engine/registry_statements.h"
#include "engine/restore_point.h"
#include "engine/rollback.h"
#include "engine/run_program_items.h"
#include "engine/shortcuts.h"
#include "engine/task_items.h"
#include "engine/uninstall_definition_file.h"
#include "records/add_remove_programs.h"

namespace engine::phases {

namespace {

// Wraps one phase step in BEGIN and END event lines followed by a blank line.
void Frame(RunState& s, const wchar_t* what, void (*body)(RunState&)) {
    s.log.WriteEvent(std::wstring(L" - BEGIN ") + what);
    body(s);
    s.log.WriteEvent(std::wstring(L" - END ") + what);
    s.log.Write(L"");
}

// The patched program's record that cannot be rewritten ends the run with
// the installation taken back.
void AddPatchRemovalToTarget(RunState& s) {
    // A failure is logged, the installation is taken back, and the run stops with
    // kExitPatchedRecordsUnchangeable.
    try {
        engine::AddPatchUninstallToTarget(s);
    } catch (const base::RuntimeError& error) {
        s.log.WriteCriticalError(error);
        RollBackInstallation(s);
        base::Stop(s.notices, s.LangText(definition::LangString::InstallError),
                   L"Could not modify the uninstall settings file for the program to patch.",
                   base::kExitPatchedRecordsUnchangeable);
    }
}

}  // namespace

void UninstallFileName(RunState& s) {
    // The definition file's path is chosen before patch processing and before the patch record is
    // listed.
    Frame(s, L"Getting the Uninstall File Path", engine::ChooseUninstallDefinitionPath);
    if (IsPatch(s)) Frame(s, L"Special Patch Processing", AddPatchRemovalToTarget);
    if (IsPatch(s) || !IncludedPatchNames(s).empty()) ListNewPatchRecord(s);
    AdvanceProgress(s);
    // Cancelling stays off from here until UninstallFile turns it back on once the definition file
    // is written.
    s.CancelAllowed = false;
}

void AccountRights(RunState& s) { RunAccountRightPhase(s); }

void ShortcutAndTaskHelpers(RunState& s) {
    // A patch's uninstall shortcut needs an uninstaller name and no PatchNoUninstallLink setting.
    if (IsPatch(s) && !s.UninstallerExeName.empty() && !s.PatchNoUninstallLink) AddPatchUninstallShortcut(s);
    if (s.InstallIntermediary) ExtractIntermediary(s);
    QueueNoUacTasks(s);
}

void CreateDeleteTasks(RunState& s) {
    if (HasCreateOrDeleteItems(s)) Frame(s, L"Processing Task Scheduler CREATE/DELETE Tasks", CreateAndDeleteTasks);
}

void Links(RunState& s) {
    if (!NoUacTasks(s).empty()) {
        Frame(s, L"modifying <NOUAC> links to point to KVXIntermediary.exe (to run created tasks)",
              [](RunState& t) {
                  // The shortcuts need the helper in the program folder even
                  // when the package does not install it for other uses.
                  if (!t.InstallIntermediary) ExtractIntermediary(t);
                  RedirectNoUacShortcuts(t);
              });
    }
    s.log.WriteEvent(L" - BEGIN Processing Links");
    CreateShortcuts(s);
    s.log.Write(L"");
    s.log.WriteEvent(L" - END Processing Links");
    s.log.Write(L"");
}

void Registry(RunState& s) {
    // The default view is chosen before the statements run, and SelectRegistryViewForFiles
    // restores the files' view afterwards.
    const bool as64 = DefaultRegistryViewIs64(s);
    engine::SelectRegistryAccess(s, as64);
    s.log.WriteEvent(L" - BEGIN Processing Registry");
    s.log.WriteEvent(as64 ? L" - Processing Registry as 64-Bit" : L" - Processing Registry as 32-Bit");
    struct PassName {
        RegistryPass pass;
        const wchar_t* name;
    };
    // Four fixed passes: deleted values, deleted keys, created keys, then values that are set.
    for (const PassName& p : {PassName{RegistryPass::DeleteValue, L"Processing Registry DeleteValue Statements"},
                              PassName{RegistryPass::DeleteKey, L"Processing Registry DeleteKey Statements"},
                              PassName{RegistryPass::CreateKey, L"Processing Registry CreateKey Statements"},
                              PassName{RegistryPass::SetKeyValue, L"Processing Registry SetKeyValue Statements"}}) {
        s.log.WriteEvent(std::wstring(L" - BEGIN ") + p.name);
        ProcessRegistryStatements(s, p.pass);
        s.log.WriteEvent(std::wstring(L" - END ") + p.name);
    }
    s.log.WriteEvent(L" - END Processing Registry");
    s.log.Write(L"");
    SelectRegistryViewForFiles(s);
}

void SecurityPermissions(RunState& s) { RunPermissionPhase(s); }

void InUseCleanup(RunState& s) { ScheduleInUseCleanup(s); }

void AddRemovePrograms(RunState& s) {
    Frame(s, L"Putting Uninstall info in Add/Remove Programs", WriteAddRemoveProgramsEntry);
}

void OpenProgramLevel(RunState& s) {
    s.log.WriteEvent(L" - BEGIN OpenProgram requestedExecutionLevel Processing");
    CheckOpenProgramLevel(s);
    s.log.WriteEvent(L" - END OpenProgram requestedExecutionLevel Processing");
    s.log.Write(L"");
}

void UninstallFile(RunState& s) {
    // Skipped only when there is no uninstaller name and NoWriteKvxFiles is also set.
    if (!(s.UninstallerExeName.empty() && s.NoWriteKvxFiles))
        Frame(s, L"Writing Uninstall Info File", engine::WriteUninstallDefinitionFile);
    AdvanceProgress(s);
    s.CancelAllowed = true;
    // Once the definition file exists, a rollback is carried out by the uninstaller.
    s.RollbackByUninstaller = true;
}

void RunTasks(RunState& s) {
    if (HasRunItems(s)) Frame(s, L"Processing Task Scheduler RUN Tasks", RunTaskItems);
}

void RunPrograms(RunState& s) { Frame(s, L"Processing Run Program items", RunProgramItems); }

void PatchRecords(RunState& s) { WritePatchRecords(s); }

void RestorePointEnd(RunState& s) {
    if (!s.SkipRestorePoint) EndRestorePoint(s);
}

void End(RunState& s) {
    s.log.WriteEvent(L" - END Program Installation");
    s.log.Write(L"");
    s.log.Write(L"**PROGRAM INSTALLATION COMPLETE!**");
    // Explorer is told that file associations changed when this is forced or the run changed the
    // shell.
    if (s.ForceShellUpdate || s.run.outcome.shellChanged) ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    AdvanceProgress(s);
    // The install phase is marked as over after the final progress step.
    s.InstallPhaseActive = false;
}

}  // namespace engine::phases
