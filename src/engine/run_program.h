// The general launcher: every program the setup starts goes through
// RunProgram (run-program items, the old version's uninstaller, installers
// of missing components, the program the finish page opens).
#pragma once

#include <optional>
#include <string>

#include "machine/program_launch.h"
#include "engine/run_state.h"

namespace engine {

// Starts the program; success means it started (and, when waited for, ended
// by itself).  Exit code 3010 marks the session as needing a restart.
machine::LaunchResult RunProgram(RunState& s, const machine::LaunchRequest& request);

// The run's launcher for what starts programs below the engine (the
// requirement checks and their installers): RunProgram for this run.
class RunLauncher final : public machine::ProgramLauncher {
public:
    explicit RunLauncher(RunState& s) : s_(s) {}
    machine::LaunchResult Launch(const machine::LaunchRequest& request) override { return RunProgram(s_, request); }

private:
    RunState& s_;
};

// A console program (or MS-DOS program or batch file): started hidden.
bool IsConsoleProgram(const std::wstring& program);

// Starts a program and waits for it to end while keeping the program's
// windows responsive.  Returns its exit code, or nothing when it could not
// be started.
std::optional<DWORD> RunAndWait(RunState& s, const std::wstring& program,
                                const std::wstring& arguments);

// Lets go of the token kept for starting programs as the logged-on user.
void ReleaseMediumIntegrityLauncher(RunState& s);

}  // namespace engine
