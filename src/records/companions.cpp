/*
 * Builds the file names and command lines passed to the helper programs by plain concatenation;
 * nothing here escapes quotes inside the parts.
 */
#include "records/companions.h"

namespace records {

std::wstring UninstallerFileName(const std::wstring& programId) {
    return L"Uninstall-" + programId + L".exe";
}

std::wstring UninstallerTempName(const std::wstring& uninstallerExeName) {
    return L"S-" + uninstallerExeName;
}

std::wstring UninstallerArguments(const std::wstring& definitionPath, const UninstallerOptions& options) {
    // The switches follow in a fixed order; with all three options set, the result is
    // "\"C:\P\x.dat\" /AUTO /NS /NR".
    std::wstring arguments = L"\"" + definitionPath + L"\"";
    if (options.automatic) arguments += L" /AUTO";
    if (options.noQuestions) arguments += L" /NS";
    if (options.keepRegistry) arguments += L" /NR";
    return arguments;
}

std::wstring ProcRegArguments(const std::wstring& processingFolder, int logonTaskKind) {
    std::wstring prefix;
    // Any kind other than 1 or 2 adds no prefix; the processing folder is appended unquoted.
    if (logonTaskKind == 1) prefix = L"/WTS1 ";
    else if (logonTaskKind == 2) prefix = L"/WTS2 ";
    return prefix + L"/PROCREG:" + processingFolder;
}

std::wstring IntermediaryTaskAction(const std::wstring& target, const std::wstring& arguments) {
    // Only the target is quoted; the arguments follow unchanged after one blank.
    std::wstring action = L"/FTS:\"" + target + L"\"";
    if (!arguments.empty()) action += L" " + arguments;
    return action;
}

std::wstring IntermediaryShortcutArguments(const std::wstring& taskName, const std::wstring& programName,
                                           const std::wstring& target, const std::wstring& arguments) {
    // Unlike the task action, the target is not quoted here: "Task", "Prog" and "C:\x.exe" give
    // "/R:Task,\Prog /A:C:\x.exe".
    std::wstring text = L"/R:" + taskName + L",\\" + programName + L" /A:" + target;
    if (!arguments.empty()) text += L" " + arguments;
    return text;
}

std::wstring IntermediaryUninstallArguments(const std::wstring& taskName, const std::wstring& programName,
                                            int uninstallDefinitionNumber) {
    return L"/U:" + taskName + L",\\" + programName + L" /Z:" + std::to_wstring(uninstallDefinitionNumber);
}

}  // namespace records
