// The install driver's phases, in the order they run.  Each phase writes the
// log lines its step describes; the driver flushes the log after each one.
#pragma once

#include "engine/run_state.h"

namespace engine::phases {

void Start(RunState& s);                 // 1: log, header, associations
void FileInstallationMode(RunState& s);  // 2
void ProgramPath(RunState& s);           // 3
void UpgradeItems(RunState& s);          // 4 (upgrades)
void FilesExcludedFromUninstall(RunState& s);  // 5
void RunningProcesses(RunState& s);      // 6-8
void RestorePoint(RunState& s);          // 9
void Prerequisites(RunState& s);         // 10
void AccessFolder(RunState& s);          // 11
void ExtractUninstaller(RunState& s);    // 12
void PreinstallUpgrade(RunState& s);     // 13-14
void ExtraFileItems(RunState& s);        // 15
void OfficeRegistryLines(RunState& s);   // 16
// 17: returns false when the file phase sent the user back.
bool CopyFiles(RunState& s);
void PostcopyUpgrade(RunState& s);       // 18
void UninstallFileName(RunState& s);     // 19
void AccountRights(RunState& s);         // 20
void ShortcutAndTaskHelpers(RunState& s);  // 21
void CreateDeleteTasks(RunState& s);     // 22
void Links(RunState& s);                 // 23
void Registry(RunState& s);              // 24
void SecurityPermissions(RunState& s);   // 25
void InUseCleanup(RunState& s);          // 26
void AddRemovePrograms(RunState& s);     // 27
void OpenProgramLevel(RunState& s);      // 28
void UninstallFile(RunState& s);         // 29
void RunTasks(RunState& s);              // 30
void RunPrograms(RunState& s);           // 31
void PatchRecords(RunState& s);          // 32
void RestorePointEnd(RunState& s);       // 33
void End(RunState& s);                   // 34

// Helpers the phases share.
// The uninstaller to install is missing: reported, and the run ends (28).
[[noreturn]] void ReportUninstallerMissing(RunState& s);
void AdvanceProgress(RunState& s);
definition::InstallKind InstallKindOfRun(const RunState& s);
bool IsPatchOrUpgrade(const RunState& s);
bool IsUpgrade(const RunState& s);
bool IsPatch(const RunState& s);
// The uninstaller's file name as this run places and records it (empty
// without uninstall support).
const std::wstring& UninstallerName(const RunState& s);
void SelectRegistryViewForFiles(RunState& s);

}  // namespace engine::phases
