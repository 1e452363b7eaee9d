// The install driver's phases, in the order they run.  Each phase writes the
// log lines its step describes; the driver flushes the log after each one.
#pragma once

#include "session/session.h"

namespace engine::phases {

void Start(session::Session& s);                 // 1: log, header, associations
void FileInstallationMode(session::Session& s);  // 2
void ProgramPath(session::Session& s);           // 3
void UpgradeItems(session::Session& s);          // 4 (upgrades)
void FilesExcludedFromUninstall(session::Session& s);  // 5
void RunningProcesses(session::Session& s);      // 6-8
void RestorePoint(session::Session& s);          // 9
void Prerequisites(session::Session& s);         // 10
void AccessFolder(session::Session& s);          // 11
void ExtractUninstaller(session::Session& s);    // 12
void PreinstallUpgrade(session::Session& s);     // 13-14
void ExtraFileItems(session::Session& s);        // 15
void OfficeRegistryLines(session::Session& s);   // 16
// 17: returns false when the file phase sent the user back.
bool CopyFiles(session::Session& s);
void PostcopyUpgrade(session::Session& s);       // 18
void UninstallFileName(session::Session& s);     // 19
void AccountRights(session::Session& s);         // 20
void ShortcutAndTaskHelpers(session::Session& s);  // 21
void CreateDeleteTasks(session::Session& s);     // 22
void Links(session::Session& s);                 // 23
void Registry(session::Session& s);              // 24
void SecurityPermissions(session::Session& s);   // 25
void InUseCleanup(session::Session& s);          // 26
void AddRemovePrograms(session::Session& s);     // 27
void OpenProgramLevel(session::Session& s);      // 28
void UninstallFile(session::Session& s);         // 29
void RunTasks(session::Session& s);              // 30
void RunPrograms(session::Session& s);           // 31
void PatchRecords(session::Session& s);          // 32
void RestorePointEnd(session::Session& s);       // 33
void End(session::Session& s);                   // 34

// Helpers the phases share.
// The uninstaller to install is missing: reported, and the run ends (28).
[[noreturn]] void ReportUninstallerMissing(session::Session& s);
void AdvanceProgress(session::Session& s);
definition::InstallKind InstallKindOfRun(const session::Session& s);
bool IsPatchOrUpgrade(const session::Session& s);
bool IsUpgrade(const session::Session& s);
bool IsPatch(const session::Session& s);
void SelectRegistryViewForFiles(session::Session& s);

}  // namespace engine::phases
