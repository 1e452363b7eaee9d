/*
 * Ends a failed installation by rolling it back first, then stopping the run with the general
 * install-error text, the error's description and any text kept for the next run.
 */
#include "engine/install_failure.h"

#include "base/exit_codes.h"
#include "base/notices.h"
#include "engine/file_copy.h"
#include "engine/rollback.h"

namespace engine {

namespace {

constexpr wchar_t kInstallErrorShort[] = L"An error occurred while trying to install.";

}  // namespace

void EndFailedInstallation(RunState& s, const base::RuntimeError& error, int exitCode) {
    RollBackInstallation(s);
    const std::wstring general = s.LangText(definition::LangString::InstallError);
    const std::wstring kept = s.run.upgrade.keptForNextRun.empty() ? L"" : L"\n\n" + s.run.upgrade.keptForNextRun;
    // A full drive stops with kExitNoDiskSpace, using the error's description as the short text
    // instead of the caller's exitCode.
    if (error.number() == kDiskFull)
        base::Stop(s.notices, general + L"\n\n" + error.description() + kept, error.description(), base::kExitNoDiskSpace);
    base::Stop(s.notices, (error.description().empty() ? general : general + L"\n\n" + error.description()) + kept,
               kInstallErrorShort, exitCode);
}

}  // namespace engine
