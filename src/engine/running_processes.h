// The processes running on the computer, as the conflict check sees them,
// and ending the ones that hold files the installation replaces.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/run_state.h"

namespace engine {

struct RunningProcess {
    std::wstring path;  // full image path, or the bare executable name when it cannot be read
    DWORD id = 0;
};

// Every running process, from a snapshot; empty when no snapshot is given.
std::vector<RunningProcess> ListRunningProcesses();

// The list in the log between " - **<begin>**" and " - **<end>**", one
// line per process, then an empty line.
void LogRunningProcesses(RunState& s, const std::vector<RunningProcess>& list, const wchar_t* begin,
                         const wchar_t* end);

// A process to end: at most one entry per process id.
struct ProcessToEnd {
    DWORD id = 0;
    std::wstring name;
};
// Adds the process unless its id is listed already; true when it was added.
bool AddProcessToEnd(std::vector<ProcessToEnd>& list, DWORD id, const std::wstring& name);

// Ends every listed process that still runs (a fresh list is taken, so an
// id reused since is not ended unless it runs the same image).  False when
// any of them could not be ended.
bool EndProcesses(const std::vector<ProcessToEnd>& list);

}  // namespace engine
