// The numbered texts of the language file, by name.  The value of each name
// is its string number in every language's series; 69 to 71 are unused.
#pragma once

#include <string>
#include <string_view>

namespace definition {

inline constexpr int kFirstLanguageString = 1;
inline constexpr int kLastLanguageString = 102;

enum class LangString : int {
    WelcomeTo = 1,                      // "Welcome to %1"
    ProductInstall = 2,                 // "%1 Install"
    ProductSetup = 3,                   // "%1 Setup"
    ProductInstaller = 4,               // "%1 Installer"
    WizardWelcome = 5,                  // "Welcome to the install wizard for %1"
    InstallIntoFolder = 6,              // "This will install %1 on your computer in the following folder:"
    CreatingRestorePoint = 7,
    InsufficientUserRights = 8,
    SelectFolder = 9,
    StartInstall = 10,
    Cancel = 11,
    PutInProgramsFolder = 12,
    ShortcutOnStartMenu = 13,
    ShortcutOnDesktop = 14,
    RestoreDefault = 15,
    Question = 16,
    CreateMissingFolder = 17,           // "The folder you selected does not exist. ..."
    Yes = 18,
    No = 19,
    InstallingProduct = 20,             // "Installing %1."
    PleaseWait = 21,
    Notice = 22,
    Ok = 23,
    LicenseAgreementTitle = 24,         // "%1 License Agreement"
    InformationTitle = 25,              // "%1 Information"
    AdminInUserAccountRerunAsUser = 26,
    AdminInUserAccountUseAdminAccount = 27,
    CancelInstall = 28,
    Install = 29,
    InstallSuccessful = 30,
    ProductInstalled = 31,              // "%1 has been successfully installed on your computer!"
    OpenProgramOnOk = 32,               // "Open the %1 program when you click OK"
    AdminCredentialsPrompt = 33,
    PackageFilesInaccessible = 34,      // "Setup Error! ... EXTRACT all of the files ..."
    NoUninstallerInPackage = 35,
    FilesExistInTargetFolder = 36,
    InstallError = 37,                  // "Setup Error: An error occurred while trying to install."
    ShortcutsNotCreated = 38,
    ShortcutProblemContinuing = 39,
    NotValid = 40,
    RestartLater = 41,
    ClickNextToInstall = 42,
    ClickArrowToInstall = 43,
    Change = 44,
    AgreeToText = 45,
    DoNotAgree = 46,
    RestartRequired = 47,
    InstalledProductFound = 48,         // "This installer found %1 on your computer."
    UpgradedAndLocatedIn = 49,
    WillBeUpgraded = 50,
    PreviousVersionInFolder = 51,       // "... already exists in folder location %1."
    NoPreviousInstallToUpgrade = 52,
    WindowsNotSupported = 53,
    PatchAlreadyInstalled = 54,
    NothingToPatch = 55,
    PatchRemovableLater = 56,
    PatchNotRemovable = 57,
    ClickNextToPatch = 58,              // "Click 'Next' to apply this patch to %1."
    PatchInstalled = 59,
    Description = 60,
    Next = 61,
    Back = 62,
    OpenReadmeOnOk = 63,
    AdministratorRequired = 64,
    NotEnoughProcessors = 65,           // %1 required cores, %2 cores found
    ComputerMustHave = 66,              // "Error: To install this program, your computer must have:"
    DisplayResolution = 67,
    AlreadyInstalled = 68,
    CancelQuestion = 69,                // "Do you want to cancel the installation?"
    InstallationCancelled = 72,
    MissingRequirement = 73,
    RequirementNeeded = 74,             // "To install this program your computer must have %1"
    DownloadFromWebPageExplained = 75,
    EndsWhenWebPageOpens = 76,
    DownloadAndInstallExplained = 77,
    DownloadTakesMinutes = 78,
    ComponentInstalled = 79,
    ComponentInstallFailed = 80,        // "... required component "%1" failed. ..."
    InstallForMeOnly = 81,
    InstallForAllUsers = 82,
    ConflictingProgramsRunning = 83,
    CloseProgramsAdvice = 84,
    AllowCloseProgramsQuestion = 85,
    StartComponentInstall = 86,
    OldVersionNotRemoved = 87,
    UpgradeReversalNotice = 88,
    SecurityPermissionsProblem = 89,
    Needs32BitOffice = 90,              // %1 = the Office or Access product
    Needs64BitOffice = 91,
    OfficeServicePackRequired = 92,
    OfficeServicePackLevel = 93,        // %1 = Office version, %2 = service pack level
    DefaultFolderAdvised = 94,
    OrGreater = 95,                     // "%1 or greater"
    UninstallNowQuestion = 96,          // "Would you like to uninstall %1 now?"
    AssociateFileTypes = 97,
    NewerVersionInstalled = 98,         // %1 = the installed product found
    OtherVersionInstalled = 99,         // %1 = the installed product found
    DownloadAndInstall = 100,           // "Download & Install": its "&" is shown
    GoToDownloadPage = 101,
    AdditionalSettings = 102,
};

// Replaces every "%1" by p1 and every "%2" by p2.  Each placeholder of the
// original text is replaced once: a "%2" inside p1 stays as it is.
std::wstring FillLanguageString(std::wstring_view text, std::wstring_view p1 = {},
                                std::wstring_view p2 = {});

}  // namespace definition
