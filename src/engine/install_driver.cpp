#include "engine/install_driver.h"

#include "engine/driver_phases.h"
#include "engine/later_phases.h"
#include "engine/rollback.h"
#include "session/abort.h"
#include "session/log.h"

namespace engine {

namespace {

using Phase = void (*)(session::Session&);

// Phases up to the file phase, then the ones after it; the file phase sits
// between them because it alone can send the user back.
constexpr Phase kBeforeFiles[] = {
    phases::Start,          phases::FileInstallationMode, phases::ProgramPath,
    phases::UpgradeItems,   phases::FilesExcludedFromUninstall, phases::RunningProcesses,
    phases::RestorePoint,   phases::Prerequisites,        phases::AccessFolder,
    phases::ExtractUninstaller, phases::PreinstallUpgrade, phases::ExtraFileItems,
    phases::OfficeRegistryLines,
};

constexpr Phase kAfterFiles[] = {
    phases::PostcopyUpgrade,     phases::UninstallFileName, phases::AccountRights,
    phases::ShortcutAndTaskHelpers, phases::CreateDeleteTasks, phases::Links,
    phases::Registry,            phases::SecurityPermissions, phases::InUseCleanup,
    phases::AddRemovePrograms,   phases::OpenProgramLevel,  phases::UninstallFile,
    phases::RunTasks,            phases::RunPrograms,       phases::PatchRecords,
    phases::RestorePointEnd,     phases::End,
};

void RunPhases(session::Session& s, const Phase* first, const Phase* last) {
    for (const Phase* phase = first; phase != last; ++phase) {
        (*phase)(s);
        // Everything a phase logged reaches the file before the next one
        // starts, so a crash loses at most the phase it happened in.
        session::FlushLog(s);
    }
}

}  // namespace

void RunInstallation(session::Session& s) {
    RunPhases(s, std::begin(kBeforeFiles), std::end(kBeforeFiles));
    if (!phases::CopyFiles(s)) return;
    RunPhases(s, std::begin(kAfterFiles), std::end(kAfterFiles));
}

void RunInstallationGuarded(session::Session& s, int errorExitCode) {
    try {
        RunInstallation(s);
    } catch (const base::RuntimeError& error) {
        session::WriteCriticalError(s, error);
        RollBackInstallation(s);
        session::Abort(s, s.LangText(definition::LangString::InstallError),
                       L"An error occurred while trying to install.", errorExitCode);
    }
}

}  // namespace engine
