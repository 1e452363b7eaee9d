// Starting a program and waiting for its end, for the commands the records
// ask the uninstaller to run.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace uninstaller {

// The program's exit code, or nothing when it could not start (the reason
// is then in GetLastError).  flags: CreateProcess's creation flags.
std::optional<DWORD> RunAndWaitForExit(std::wstring commandLine, DWORD flags);

}  // namespace uninstaller
