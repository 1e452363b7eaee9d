// How this program talks to the separate programs it carries or expects:
// their file names, command lines, and the mutex the uninstaller holds.
// The callers (install driver, upgrade processing, shortcuts, permissions,
// missing requirements) build their command lines here so the conventions
// stay in one place.
#pragma once

#include <string>

namespace records {

// The uninstaller: resource RCDATA 5, installed as "Uninstall-<ProgramId>.exe".
inline constexpr int kUninstallerResourceId = 5;
inline constexpr wchar_t kUninstallerFileBeside[] = L"KVXUninstaller.exe";
inline constexpr wchar_t kUninstallerMutex[] = L"KVXUNINSTALL";
inline constexpr wchar_t kUninstallerExtraProcName[] = L"KVXExtraProc.exe";
// Uninstaller exit code that means the removal failed.
inline constexpr unsigned long kUninstallerFailed = 2;

std::wstring UninstallerFileName(const std::wstring& programId);
// TempFolder copy the driver extracts before installing it: "S-" + name.
std::wstring UninstallerTempName(const std::wstring& uninstallerExeName);

struct UninstallerOptions {
    bool automatic = false;     // "/AUTO": remove without asking
    bool noQuestions = false;   // "/NS"
    bool keepRegistry = false;  // "/NR": leave the <REGISTRY> section alone
};
// The uninstaller's arguments: the definition file's path first (quoted, so
// blanks in Program Files cannot split it), then the switches.
std::wstring UninstallerArguments(const std::wstring& definitionPath, const UninstallerOptions& options);
// Only places the permission tool in the temporary folder and ends.
inline constexpr wchar_t kUninstallerGetSetAclArgument[] = L"/GETSETACL";
// The post-restart registration of files that were in use; a logon task
// adds "/WTS1 " or "/WTS2 " in front.
std::wstring ProcRegArguments(const std::wstring& processingFolder, int logonTaskKind);

// The internet-update helper: resource RCDATA 16, "KVXIU.exe" in TempFolder,
// installed as "KVXInternetUpdater.exe".
inline constexpr int kInternetUpdateResourceId = 16;
inline constexpr wchar_t kInternetUpdateTempName[] = L"KVXIU.exe";
inline constexpr wchar_t kInternetUpdateInstalledName[] = L"KVXInternetUpdater.exe";
inline constexpr wchar_t kInternetUpdateInstructionsFile[] = L"kvxiuinterproc.dat";

// The intermediary helper: resource of type "INTERMEDIARY", id 12, never
// started by the setup; written into shortcuts and scheduled tasks.
inline constexpr wchar_t kIntermediaryResourceType[] = L"INTERMEDIARY";
inline constexpr int kIntermediaryResourceId = 12;
inline constexpr wchar_t kIntermediaryFileName[] = L"KVXIntermediary.exe";
// "/FTS:" + quoted target [+ " " + arguments]: a helper task's action.
std::wstring IntermediaryTaskAction(const std::wstring& target, const std::wstring& arguments);
// "/R:" + task + ",\" + program name + " /A:" + target [+ " " + arguments]:
// a shortcut that starts its target elevated without a consent prompt.
std::wstring IntermediaryShortcutArguments(const std::wstring& taskName, const std::wstring& programName,
                                           const std::wstring& target, const std::wstring& arguments);
// "/U:" + task + ",\" + program name + " /Z:" + uninstall definition number.
std::wstring IntermediaryUninstallArguments(const std::wstring& taskName, const std::wstring& programName,
                                            int uninstallDefinitionNumber);

// The permission tool, placed in TempFolder by the uninstaller, which
// carries it as resource RCDATA 7.
inline constexpr wchar_t kPermissionToolName[] = L"KVX-SetACL.exe";
inline constexpr int kPermissionToolResourceId = 7;

}  // namespace records
