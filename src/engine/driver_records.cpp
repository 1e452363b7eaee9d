// Phases 19-34: from the uninstall definition file's name to the end of the
// installation.
#include <shlobj.h>

#include "base/text.h"
#include "engine/account_rights_phase.h"
#include "engine/driver_phases.h"
#include "engine/execution_level.h"
#include "engine/in_use.h"
#include "engine/no_uac_shortcuts.h"
#include "engine/patch_record.h"
#include "engine/patch_shortcut.h"
#include "engine/permissions.h"
#include "engine/registry_statements.h"
#include "engine/restore_point.h"
#include "engine/run_program_items.h"
#include "engine/shortcuts.h"
#include "engine/task_items.h"
#include "records/add_remove_programs.h"
#include "records/patch_removal.h"
#include "records/uninstall_definition_file.h"
#include "session/log.h"

namespace engine::phases {

namespace {

void Frame(session::Session& s, const wchar_t* what, void (*body)(session::Session&)) {
    session::WriteLogEvent(s, std::wstring(L" - BEGIN ") + what);
    body(s);
    session::WriteLogEvent(s, std::wstring(L" - END ") + what);
    session::WriteLog(s, L"");
}

}  // namespace

void UninstallFileName(session::Session& s) {
    Frame(s, L"Getting the Uninstall File Path", records::ChooseUninstallDefinitionPath);
    if (IsPatch(s)) {
        Frame(s, L"Special Patch Processing", records::AddPatchUninstallToTarget);
        ListNewPatchRecord(s);
    }
    AdvanceProgress(s);
    s.CancelAllowed = false;
}

void AccountRights(session::Session& s) { RunAccountRightPhase(s); }

void ShortcutAndTaskHelpers(session::Session& s) {
    if (IsPatch(s) && !s.UninstallerExeName.empty() && !s.PatchNoUninstallLink) AddPatchUninstallShortcut(s);
    if (s.InstallIntermediary) ExtractIntermediary(s);
    QueueNoUacTasks(s);
}

void CreateDeleteTasks(session::Session& s) {
    if (HasCreateOrDeleteItems(s)) Frame(s, L"Processing Task Scheduler CREATE/DELETE Tasks", CreateAndDeleteTasks);
}

void Links(session::Session& s) {
    if (!NoUacTasks(s).empty()) {
        Frame(s, L"modifying <NOUAC> links to point to KVXIntermediary.exe (to run created tasks)",
              [](session::Session& t) {
                  // The shortcuts need the helper in the program folder even
                  // when the package does not install it for other uses.
                  if (!t.InstallIntermediary) ExtractIntermediary(t);
                  RedirectNoUacShortcuts(t);
              });
    }
    session::WriteLogEvent(s, L" - BEGIN Processing Links");
    CreateShortcuts(s);
    session::WriteLog(s, L"");
    session::WriteLogEvent(s, L" - END Processing Links");
    session::WriteLog(s, L"");
}

void Registry(session::Session& s) {
    const bool as64 = DefaultRegistryViewIs64(s);
    session::SelectRegistryAccess(s, as64);
    session::WriteLogEvent(s, L" - BEGIN Processing Registry");
    session::WriteLogEvent(s, as64 ? L" - Processing Registry as 64-Bit" : L" - Processing Registry as 32-Bit");
    struct PassName {
        RegistryPass pass;
        const wchar_t* name;
    };
    for (const PassName& p : {PassName{RegistryPass::DeleteValue, L"Processing Registry DeleteValue Statements"},
                              PassName{RegistryPass::DeleteKey, L"Processing Registry DeleteKey Statements"},
                              PassName{RegistryPass::CreateKey, L"Processing Registry CreateKey Statements"},
                              PassName{RegistryPass::SetKeyValue, L"Processing Registry SetKeyValue Statements"}}) {
        session::WriteLogEvent(s, std::wstring(L" - BEGIN ") + p.name);
        ProcessRegistryStatements(s, p.pass);
        session::WriteLogEvent(s, std::wstring(L" - END ") + p.name);
    }
    session::WriteLogEvent(s, L" - END Processing Registry");
    session::WriteLog(s, L"");
    SelectRegistryViewForFiles(s);
}

void SecurityPermissions(session::Session& s) { RunPermissionPhase(s); }

void InUseCleanup(session::Session& s) { ScheduleInUseCleanup(s); }

void AddRemovePrograms(session::Session& s) {
    Frame(s, L"Putting Uninstall info in Add/Remove Programs", records::WriteAddRemoveProgramsEntry);
}

void OpenProgramLevel(session::Session& s) {
    session::WriteLogEvent(s, L" - BEGIN OpenProgram requestedExecutionLevel Processing");
    CheckOpenProgramLevel(s);
    session::WriteLogEvent(s, L" - END OpenProgram requestedExecutionLevel Processing");
    session::WriteLog(s, L"");
}

void UninstallFile(session::Session& s) {
    if (!(s.UninstallerExeName.empty() && s.NoWriteKvxFiles))
        Frame(s, L"Writing Uninstall Info File", records::WriteUninstallDefinitionFile);
    AdvanceProgress(s);
    s.CancelAllowed = true;
    s.RollbackByUninstaller = true;
}

void RunTasks(session::Session& s) {
    if (HasRunItems(s)) Frame(s, L"Processing Task Scheduler RUN Tasks", RunTaskItems);
}

void RunPrograms(session::Session& s) { Frame(s, L"Processing Run Program items", RunProgramItems); }

void PatchRecords(session::Session& s) { WritePatchRecords(s); }

void RestorePointEnd(session::Session& s) {
    if (!s.SkipRestorePoint) EndRestorePoint(s);
}

void End(session::Session& s) {
    session::WriteLogEvent(s, L" - END Program Installation");
    session::WriteLog(s, L"");
    session::WriteLog(s, L"**PROGRAM INSTALLATION COMPLETE!**");
    if (s.ForceShellUpdate) ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    AdvanceProgress(s);
    s.InstallPhaseActive = false;
}

}  // namespace engine::phases
