// The exit codes a caller (a deployment script, a bootstrapper) sees, with
// what each one tells it.  The README's table lists the same.
#pragma once

namespace base {

enum ExitCode : int {
    kExitSuccess = 0,                     // installed; also help shown, Windows below 5, no form to load
    kExitDefinitionMissing = 1,           // the setup definition file, or a file of the package it names, is missing or unreadable
    kExitDefinitionError = 2,             // an error in the setup definition file
    kExitInstallError = 3,                // a file could not be installed (everything was taken back)
    kExitPlaceholderError = 4,            // a placeholder could not be replaced
    kExitProgramPathError = 5,            // the program paths could not be resolved
    kExitLogNotCreated = 6,               // the installation log cannot be created
    kExitConflictingProcesses = 7,        // programs in the way could not be ended, or the user refused
    kExitOldRecordsUnreadable = 8,        // the old version's records cannot be read or carried over
    kExitUpgradeReversalCrashed = 9,      // the old version's uninstaller failed
    kExitUpgradeReversalTimedOut = 10,    // the old version's uninstaller timed out
    kExitPatchedRecordsUnchangeable = 11, // the patched program's records cannot be changed
    kExitAlreadyInstalled = 12,           // already installed, or its uninstaller is missing or hung
    kExitOldRegistryUnreadable = 13,      // the old version's registry lines cannot be read
    kExitNoDiskSpace = 14,                // not enough disk space (passive and silent runs)
    kExitRedirectionBroken = 15,          // 64-bit file-system redirection does not work
    kExitPrerequisiteError = 16,          // an unknown error in the custom prerequisites
    kExitComponentMissing = 17,           // a required component is missing
    kExitComponentInstallFailed = 18,     // its installer failed
    kExitComponentInstallerNotRun = 19,   // its installer could not be run
    kExitNothingToUpgrade = 20,           // an upgrade-only package and no installed version
    kExitStartupError = 21,               // an unknown serious error at the start
    kExitCancelled = 22,                  // cancelled by the user (everything was taken back)
    kExitPatchError = 23,                 // an error while installing a patch
    kExitPatchAlreadyInstalled = 24,      // the patch is installed already
    kExitNothingToPatch = 25,             // nothing to patch
    kExitInformationUnreadable = 26,      // the information or licence file cannot be read
    kExitVersionInFolder = 27,            // a version already resides in the chosen folder
    kExitWizardError = 28,                // no installation folder, no uninstaller, or an unexpected error
    kExitWindowsNotSupported = 29,        // this Windows version is not supported
    kExitAdminRequired = 30,              // administrator rights are required
    kExitMemoryTooSmall = 31,             // memory below the requirement
    kExitProcessorTooSlow = 32,           // processor below the requirement
    kExitScreenTooSmall = 33,             // screen resolution below the requirement
    kExitColourDepthTooLow = 34,          // colour depth below the requirement
    kExitFilesExist = 35,                 // files of the package exist and may not be overwritten
    kExitOtherVersionInstalled = 36,      // another or a newer version is installed
    kExitAdminFromStandardAccount = 37,   // started as administrator from a standard account, not allowed
    kExitAlreadyRunning = 38,             // another run of the same package is going on
    kExitFilesNotInstalled = 39,          // installed, but files whose items allow it to go on are missing
    kExitRestartNeeded = 3010,            // installed; a restart is needed and was not done
};

// Every code but these means nothing was installed.
constexpr bool IsFailureExit(int code) {
    return code != kExitSuccess && code != kExitRestartNeeded && code != kExitFilesNotInstalled;
}

}  // namespace base
