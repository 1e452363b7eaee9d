// Finding the installed version that this setup upgrades, patches or would
// duplicate, before any wizard page: the setup either stops with a message,
// offers to remove an identical installation first, or records the target
// installation for the later phases (the session's `old`, FoundProduct and
// FoundFolder).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/run_state.h"

namespace engine {

// What detection needs from above the records: a Yes/No question to the
// user, and starting a program and waiting for its end.
struct DetectionFrontEnd {
    std::function<bool(const std::wstring& message)> askYesNo;
    // Exit code, or nothing when it could not be started.
    std::function<std::optional<DWORD>(const std::wstring& program, const std::wstring& arguments, bool elevate)>
        runAndWait;
};

// Ends the run with exit code 8, 12, 30, 36 or 37 where the installed
// versions forbid it to go on.
void DetectExistingInstallation(RunState& s, const DetectionFrontEnd& frontEnd);

// Reads the found installation's name, removeProgramFolder and
// accessFirstRunAdded from its uninstall definition file; an unreadable file
// or a missing name ends the run (8).
void ReadOldProgramInfo(RunState& s);

// How long to wait, in seconds, for a removal the user asked for, by the
// size of the uninstall definition file (nothing: size unknown).
int UninstallWaitLimit(std::optional<std::int64_t> definitionBytes);

// How long the upgrade waits for the old version's uninstaller, in seconds:
// by the old uninstall definition file's size, plus 35 for every process
// the Restart Manager reported.
int OldUninstallerTimeout(std::optional<std::int64_t> definitionBytes, int restartManagerProcesses);

// Waits, once a second, until no process holds the uninstaller's mutex or
// the limit passes; true when the mutex went.  The run's windows go on
// answering meanwhile.
bool WaitForUninstallerMutex(RunState& s, int limitSeconds, bool firstSecondFirst);

// The size of a file in bytes, nothing when it cannot be read.
std::optional<std::int64_t> FileBytes(const std::wstring& path);

}  // namespace engine
