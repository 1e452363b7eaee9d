#include "exit_code_meanings.h"

#include "base/exit_codes.h"

namespace package_tool {

const std::vector<ExitCodeMeaning>& ExitCodeMeanings() {
    using namespace base;
    // Beside the plain failures: a code worth trying again later is "retry"
    // (programs in the way may be closed, another run ends); "the same
    // version is installed already" is what the deployment wanted, so Intune
    // calls it a success and then asks its detection rule; the package's
    // own damage or definition faults are for its author ("contactSupport").
    static const std::vector<ExitCodeMeaning> meanings = {
        {kExitSuccess, nullptr, L"success"},
        {kExitDefinitionMissing, L"contactSupport", L"failed"},
        {kExitDefinitionError, L"contactSupport", L"failed"},
        {kExitInstallError, nullptr, L"failed"},
        {kExitPlaceholderError, nullptr, L"failed"},
        {kExitProgramPathError, nullptr, L"failed"},
        {kExitLogNotCreated, nullptr, L"failed"},
        {kExitConflictingProcesses, L"packageInUse", L"retry"},
        {kExitOldRecordsUnreadable, nullptr, L"failed"},
        {kExitUpgradeReversalCrashed, nullptr, L"failed"},
        {kExitUpgradeReversalTimedOut, nullptr, L"failed"},
        {kExitPatchedRecordsUnchangeable, nullptr, L"failed"},
        {kExitAlreadyInstalled, L"alreadyInstalled", L"success"},
        {kExitOldRegistryUnreadable, nullptr, L"failed"},
        {kExitNoDiskSpace, L"diskFull", L"failed"},
        {kExitRedirectionBroken, L"systemNotSupported", L"failed"},
        {kExitPrerequisiteError, nullptr, L"failed"},
        {kExitComponentMissing, L"missingDependency", L"failed"},
        {kExitComponentInstallFailed, L"missingDependency", L"failed"},
        {kExitComponentInstallerNotRun, L"missingDependency", L"failed"},
        {kExitNothingToUpgrade, nullptr, L"failed"},
        {kExitStartupError, nullptr, L"failed"},
        {kExitCancelled, L"cancelledByUser", L"failed"},
        {kExitPatchError, nullptr, L"failed"},
        {kExitPatchAlreadyInstalled, nullptr, L"failed"},
        {kExitNothingToPatch, nullptr, L"failed"},
        {kExitInformationUnreadable, nullptr, L"failed"},
        {kExitVersionInFolder, nullptr, L"failed"},
        {kExitWizardError, nullptr, L"failed"},
        // The requirements are the computer's own: total memory, processor,
        // screen, not what happens to be free.
        {kExitWindowsNotSupported, L"systemNotSupported", L"failed"},
        {kExitAdminRequired, nullptr, L"failed"},
        {kExitMemoryTooSmall, L"systemNotSupported", L"failed"},
        {kExitProcessorTooSlow, L"systemNotSupported", L"failed"},
        {kExitScreenTooSmall, L"systemNotSupported", L"failed"},
        {kExitColourDepthTooLow, L"systemNotSupported", L"failed"},
        {kExitFilesExist, nullptr, L"failed"},
        {kExitOtherVersionInstalled, L"downgrade", L"failed"},
        {kExitAdminFromStandardAccount, nullptr, L"failed"},
        {kExitAlreadyRunning, L"installInProgress", L"retry"},
        // Installed; only files the package lets go missing are missing.
        {kExitFilesNotInstalled, L"success", L"success"},
        {kExitRestartNeeded, L"rebootRequiredToFinish", L"softReboot"},
    };
    return meanings;
}

}  // namespace package_tool
