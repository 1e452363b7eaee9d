// The program settings of the definition: one field per key of <PROGRAMINFO>,
// <PREREQUISITES>, <GUI> and <MISCELLANEOUS>, named after the key, with the
// key's default as the initial value, plus the block lists and the values
// the parser derives from them.  A default-constructed ProgramSettings is
// what a definition without any of these keys gives.
#pragma once

#include "definition/definition_blocks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace definition {

// Addresses offered when a missing component has no address of its own.
inline constexpr const wchar_t* kDefaultProvidedUrlMain =
    L"https://www.kvxsetup.example/reqlinks/main.txt";
inline constexpr const wchar_t* kDefaultProvidedUrlAccess =
    L"https://www.kvxsetup.example/reqlinks/access.txt";
inline constexpr const wchar_t* kDefaultProvidedUrlWebRoot = L"https://www.kvxsetup.example/";

// What a package is by its "TYPE:" key.  An application that may upgrade
// an installed version ("APPWITHUPGRADE", or "UPGRADEONLY" when nothing may
// be installed without one) becomes a plain application or an upgrade only
// once the installed versions were looked at: that is the run's decision,
// never written back here.
enum class InstallKind { Application, Patch, UpgradeOnly, ApplicationWithUpgradeSupport };

// The name the log and the uninstall records give the kind.
std::wstring_view InstallKindName(InstallKind kind);

// Who is there to answer: a person in the wizard, a person who only watches
// ("/PASSIVE"), or nobody ("/SILENT", "/QUIET", "/VERYSILENT").
enum class RunMode { Wizard, Passive, Silent };

// The wizard's look ("GUITYPE:"); Auto stands only until the first reading
// picks the look for the Windows it runs on.  WIZARD4 to WIZARD6 are the
// third look with a style of their own (Wizard4Style ...).
enum class GuiType { Auto, Wizard1, Wizard2, Wizard3 };

// "WIZARD1" ..., as the log names the look.
std::wstring_view GuiTypeName(GuiType type);

// "PATCHTHIS:" and "UPGRADETHIS:" lines beyond this many are ignored.
inline constexpr std::size_t kMaxUpgradeTargets = 149;

struct ProgramSettings {
    // <PROGRAMINFO>
    std::wstring ProgramName;
    std::wstring VersionSuffix;
    std::wstring InitialFolder;
    std::wstring InitialBasePath;
    std::int16_t UninstallSupport = 1;
    InstallKind InstallType = InstallKind::Application;
    std::wstring PatchInfo;
    std::vector<std::wstring> UpgradeTargets;    // "PATCHTHIS:" and "UPGRADETHIS:", at most 149
    std::vector<std::wstring> UpgradeTargetRun;  // parallel to UpgradeTargets
    bool PatchNoUninstallLink = false;
    bool UpgradeForceCopy = false;
    bool UpgradeLeaveOld = false;
    bool UpgradeLeaveOldRegistry = false;
    bool UpgradeRemoveOfb = true;
    std::int16_t UpgradeFolderMode = 1;
    bool InstallAs64Bit = false;
    bool ProcessRegistryAs64Bit = false;
    bool Patch5xFormatFlag = true;
    bool LongPathInstall = false;
    bool AllowMultipleVersions = false;
    bool ProgramFolderOverwrite = true;

    // <PREREQUISITES>
    bool BypassAdminCheck = false;
    std::int16_t AllowNonAdmin = 0;
    std::int16_t AdminByNonAdmin = 1;
    std::int16_t AdminByNonAdminBackup = 3;
    bool TreatAdminAsNonAdmin = false;
    bool RequiresElevatedAdmin = false;
    std::wstring NoInstallOs;
    std::wstring ProvidedUrlMain = kDefaultProvidedUrlMain;
    std::wstring ProvidedUrlAccess = kDefaultProvidedUrlAccess;
    std::wstring ProvidedUrlWebRoot = kDefaultProvidedUrlWebRoot;
    std::wstring ProvidedUrlAccessWebRoot = kDefaultProvidedUrlWebRoot;
    std::wstring HdRequired;   // upper-cased, holds B, K, M or G
    std::wstring RamRequired;  // upper-cased, holds B, K, M or G
    std::wstring CpuRequired;  // upper-cased, holds M or G
    bool CpuAll = false;
    std::int16_t CpuCount = 0;
    std::int16_t VideoResWidth = 0;
    std::int16_t VideoResHeight = 0;
    std::int16_t VideoBit = 0;
    bool NoLimitOs = false;
    std::vector<CustomPrerequisite> CustomPrerequisites;

    // <GUI>
    definition::GuiType GuiType = definition::GuiType::Auto;  // read in pass 1 only
    bool Wizard4Style = false;
    bool Wizard5Style = false;
    bool Wizard6Style = false;
    std::wstring WizardLeftImage;
    std::wstring WizardSmallImage;
    bool ProgramsCheckVisible = false;
    bool ProgramsCheckValue = true;
    bool DesktopCheckVisible = true;
    bool DesktopCheckValue = true;
    bool StartMenuCheckVisible = false;
    bool StartMenuCheckValue = true;
    bool ShowLinkChangeOption = false;
    bool ShowWelcome = false;
    bool WelcomeVersion = false;
    std::int16_t HiResolutionScale = 1;
    std::int16_t DisplayVersion = 1;
    std::wstring UseLanguage;
    std::int16_t NoAnimation = 1;  // "SHOWANIMATION:"
    bool ShowProgressBar = true;
    bool ForceOldProgressBar = false;
    bool ShowTaskProgressBar = true;
    std::wstring MsgOnFolderChange;
    std::wstring MsgOnStartup;
    std::wstring MsgOnSuccessEnd;

    // <MISCELLANEOUS>, pass 1 (AudioLoop, AudioPlay and OsDiag only there)
    bool AudioLoop = false;
    bool AudioPlay = false;
    bool FontNonAdmin = false;
    bool NaBypassChecks = false;
    std::wstring OsDiag;

    // <MISCELLANEOUS>, pass 2
    std::wstring OpenProgram;
    bool OpenProgramChecked = true;
    std::wstring OpenReadme;
    bool OpenReadmeChecked = true;
    std::wstring OpenUrlInstall;
    std::int16_t OpenUrlInstallRandom = 0;
    std::wstring OpenUrlUninstall;
    std::wstring SetInstalledPatch;
    std::wstring SetInstalledPatchIfExist;
    bool KeepLogFile = true;
    bool ShowSuccessful = true;
    bool LinkUacAdmin = false;
    std::int16_t LinkUacMethod = 0;
    bool NaNoUpgradeAdmin = false;
    bool AlwaysRegisterOff = false;
    std::wstring AccessTl;
    bool AccessOfficeFirstRun = true;
    bool AccessOfficeFirstRunOnUpg = true;
    bool NoWriteKvxFiles = false;
    std::int16_t AutoKeepExtraFiles = 0;
    std::int16_t AllowInstallFileMoves = 30;
    bool InstDiagSysFile = false;
    std::wstring UninstDiag;
    std::int16_t Reboot = 0;
    bool ForceShellUpdate = true;
    bool OverrideOperation = false;
    std::wstring ArpIcon;
    std::wstring UpdateCloseProcess;
    bool ProcessCloseAll = false;
    std::int16_t ProcessCloseMode = 1;
    std::int16_t UninstallShellRefresh = 0;
    bool NoVirtualStoreProcess = false;
    bool NoSystemRestore = false;
    bool InstallIu = true;
    bool InstallIntermediary = false;
    bool AclNoAutoRestore = false;
    bool AclShowError = true;
    bool AclForce64Use = false;
    std::vector<FileTypeAssociation> FileTypeAssociations;
    bool AnyUserChoice = false;
    std::vector<AccountRightItem> AccountRights;
    std::vector<TaskItem> TaskItems;
    std::vector<PermissionItem> PermissionItems;

    // Derived by the parser.
    std::wstring ProgramId;           // ProgramName without blanks and punctuation (pass 2)
    std::wstring UninstallerExeName;  // "Uninstall-" + ProgramId + ".exe" or empty (pass 2)
    definition::RunMode RunMode = definition::RunMode::Wizard;  // from the command line
};

// ProgramName with the characters that cannot stand in file and key names
// removed.
std::wstring MakeProgramId(std::wstring_view programName);

// The program folder's name under the base folder when nobody chooses
// another: "INITIALFOLDER:", else the name and version.  A deployment
// tool's uninstall command line is written from it ahead of time.
std::wstring DefaultProgramFolderName(const ProgramSettings& settings);

}  // namespace definition
