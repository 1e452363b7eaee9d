#include "engine/install_driver.h"

#include "engine/driver_phases.h"
#include "engine/fault_points.h"
#include "engine/install_run.h"

namespace engine {

namespace {

struct Phase {
    void (*run)(RunState&);
    int firstStep, lastStep;  // the steps of the installation it carries out
};

// Phases up to the file phase, then the ones after it; the file phase sits
// between them because it alone can send the user back.
constexpr Phase kBeforeFiles[] = {
    {phases::Start, 1, 1},           {phases::FileInstallationMode, 2, 2}, {phases::ProgramPath, 3, 3},
    {phases::UpgradeItems, 4, 4},    {phases::FilesExcludedFromUninstall, 5, 5}, {phases::RunningProcesses, 6, 8},
    {phases::RestorePoint, 9, 9},    {phases::Prerequisites, 10, 10},      {phases::AccessFolder, 11, 11},
    {phases::ExtractUninstaller, 12, 12}, {phases::PreinstallUpgrade, 13, 14}, {phases::ExtraFileItems, 15, 15},
    {phases::OfficeRegistryLines, 16, 16},
};
constexpr int kFilePhaseStep = 17;

constexpr Phase kAfterFiles[] = {
    {phases::PostcopyUpgrade, 18, 18},     {phases::UninstallFileName, 19, 19}, {phases::AccountRights, 20, 20},
    {phases::ShortcutAndTaskHelpers, 21, 21}, {phases::CreateDeleteTasks, 22, 22}, {phases::Links, 23, 23},
    {phases::Registry, 24, 24},            {phases::SecurityPermissions, 25, 25}, {phases::InUseCleanup, 26, 26},
    {phases::AddRemovePrograms, 27, 27},   {phases::OpenProgramLevel, 28, 28},  {phases::UninstallFile, 29, 29},
    {phases::RunTasks, 30, 30},            {phases::RunPrograms, 31, 31},       {phases::PatchRecords, 32, 32},
    {phases::RestorePointEnd, 33, 33},     {phases::End, 34, 34},
};

// Everything a phase logged and recorded reaches the disk before the next
// one starts, so a crash loses at most the phase it happened in from the
// log, and nothing from the journal.
void AfterPhase(RunState& s, int firstStep, int lastStep) {
    s.log.Flush();
    s.journal.Flush();
    for (int step = firstStep; step <= lastStep; ++step) CheckFaultPoint(FaultPoint::AfterPhase, step);
    ActOnCancelRequest(s);
}

void RunPhases(RunState& s, const Phase* first, const Phase* last) {
    for (const Phase* phase = first; phase != last; ++phase) {
        phase->run(s);
        AfterPhase(s, phase->firstStep, phase->lastStep);
    }
}

}  // namespace

void RunInstallation(RunState& s) {
    RunPhases(s, std::begin(kBeforeFiles), std::end(kBeforeFiles));
    if (!phases::CopyFiles(s)) return;
    AfterPhase(s, kFilePhaseStep, kFilePhaseStep);
    RunPhases(s, std::begin(kAfterFiles), std::end(kAfterFiles));
}

}  // namespace engine
