// Self-registration of COM servers: a 32-bit library's entry point runs in
// this process on a thread of its own (so a hung one cannot hang the
// installation), a 64-bit one through the native regsvr32.exe.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

inline constexpr unsigned long kRegistrationTimeLimitMs = 10000;

// True when the entry point ran to its end within the time limit and
// reported success; a missing file, library or entry point is failure, and
// so is an entry point still running after the time limit.
bool RegisterServer32(const std::wstring& path);
bool UnregisterServer32(const std::wstring& path);
// Runs SystemFolder\regsvr32.exe /s (and /u); success is exit code 0.  Made
// while redirection is off, so the native program runs.
bool RegisterServer64(RunState& s, const std::wstring& path);
bool UnregisterServer64(RunState& s, const std::wstring& path);

}  // namespace engine
