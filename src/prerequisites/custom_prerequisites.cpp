/*
 * Runs each custom prerequisite block's checks, records on the block whether it failed, and then
 * passes the failed blocks to HandleFailedPrerequisites. EvaluateBlock takes checker programs,
 * then file conditions, then registry checks, and combines them under AND or OR mode. It stores
 * Failed and, when asked, the result lines on the block. EvaluateCustomPrerequisites sets the
 * redirection needed for a 64-bit install around the whole pass and restores the previous setting
 * afterwards.
 */
#include "prerequisites/custom_prerequisites.h"

#include <algorithm>

#include "base/errors.h"
#include "base/exit_codes.h"
#include "definition/command_line.h"
#include "prerequisites/missing_requirement.h"
#include "prerequisites/prerequisite_checks.h"

namespace prerequisites {

namespace {

// Of each kind of check a block holds, this many are looked at.
constexpr std::size_t kChecksPerKind = 18;

bool EvaluateBlock(RequirementContext& c, machine::ProgramLauncher& launcher, definition::CustomPrerequisite& block, bool keepText) {
    std::vector<std::wstring> text;
    ResultLines lines = keepText ? &text : nullptr;
    const bool orMode = block.ModeToUse == 1;
    AddLine(lines, L"Checking " + block.Name);
    AddLine(lines, orMode ? L"At least 1 check must be successful for this prerequisite to pass (OR mode)."
                          : L"All checks must be successful for this prerequisite to pass (AND mode).");
    // AND: the first failure decides; OR: the first success does.
    std::optional<bool> decided;
    bool anyCheck = false;
    // A check returning no value is not counted. In AND mode (orMode false) the first false
    // decides, and in OR mode the first true does. The loops below stop once decided is set.
    const auto take = [&](std::optional<bool> passed) {
        if (!passed || decided) return;
        anyCheck = true;
        if (*passed == orMode) decided = *passed;
    };
    const std::size_t checkers = std::min(block.RunCheckExe.size(), kChecksPerKind);
    for (std::size_t n = 0; n < checkers && !decided; ++n)
        take(RunCheckerProgram(c, launcher, block, block.RunCheckExe[n], n == 0, lines));
    const std::size_t files = std::min(block.Files.size(), kChecksPerKind);
    for (std::size_t n = 0; n < files && !decided; ++n) take(CheckFileCondition(c, block, block.Files[n], lines));
    const std::size_t keys = std::min(block.RegistryChecks.size(), kChecksPerKind);
    for (std::size_t n = 0; n < keys && !decided; ++n) take(CheckRegistry(c, block, block.RegistryChecks[n], lines));
    // When nothing decided the outcome: with no counted check the block passes, AND mode passes,
    // and OR mode, having seen only failures, fails.
    const bool passed = decided ? *decided : (!anyCheck || !orMode);
    // Flag 3 sets the trusted-location state even when the block passed.
    if (block.SpecialFlag == 3) {
        AddLine(lines, L"Special Flag 3 encountered - Will add Access Trusted Location info to registry during "
                       L"install");
        c.state.AddAccessTrustedLocations = true;
    }
    AddLine(lines, passed ? L"Prerequisite passed." : L"Prerequisite failed.");
    block.Failed = !passed;
    if (keepText) block.ResultText = std::move(text);
    // The return value is true on failure, the opposite of passed.
    return !passed;
}

}  // namespace

bool EvaluatePrerequisite(RequirementContext& c, machine::ProgramLauncher& launcher, int index) {
    try {
        // Index is 1-based here, and at() bounds-checks it.
        if (index > 0) return EvaluateBlock(c, launcher, c.settings.CustomPrerequisites.at(index - 1), false);
        bool failed = false;
        for (auto& block : c.settings.CustomPrerequisites) failed = EvaluateBlock(c, launcher, block, true);
        return failed;
    } catch (const base::RuntimeError& e) {
        // Any RuntimeError during evaluation is reported with its number under the prerequisite
        // error exit code.
        base::Stop(c.notices,
                   L"An unknown error occurred while processing custom prerequisites. The program cannot be "
                   L"installed. Error #" + std::to_wstring(e.number()) + L".",
                   L"An unknown error occurred while processing custom prerequisites.", base::kExitPrerequisiteError);
    }
}

void EvaluateCustomPrerequisites(RequirementContext& c, machine::ProgramLauncher& launcher, RequirementDialog& dialog) {
    if (c.settings.CustomPrerequisites.empty()) return;
    const bool off = c.settings.InstallAs64Bit && c.os.OsIs64Bit;
    // The previous redirection state is kept so it can be restored after the failed blocks are
    // handled.
    const bool wasOff = c.redirection.off();
    if (off) c.redirection.Ensure(true);
    EvaluatePrerequisite(c, launcher, 0);
    if (!definition::IsDiagnosticRun(c.commandLine)) HandleFailedPrerequisites(c, launcher, dialog);
    if (off) c.redirection.Ensure(wasOff);
}

}  // namespace prerequisites
