#include "engine/install_driver.h"

#include "engine/driver_phases.h"
#include "engine/later_phases.h"
#include "engine/install_run.h"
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
        // Everything a phase logged and recorded reaches the disk before the
        // next one starts, so a crash loses at most the phase it happened in
        // from the log, and nothing from the journal.
        session::FlushLog(s);
        s.journal.Flush();
        ActOnCancelRequest(s);
    }
}

}  // namespace

void RunInstallation(session::Session& s) {
    RunPhases(s, std::begin(kBeforeFiles), std::end(kBeforeFiles));
    if (!phases::CopyFiles(s)) return;
    RunPhases(s, std::begin(kAfterFiles), std::end(kAfterFiles));
}

}  // namespace engine
