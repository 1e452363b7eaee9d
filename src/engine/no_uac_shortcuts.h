// Shortcuts marked "<NOUAC>": each gets a helper scheduled task that runs
// its program elevated, and the shortcut is pointed at the intermediary
// helper "KVXIntermediary.exe", which starts that task, so no consent
// prompt appears.  A shortcut whose task was not made as asked stays as
// the definition wrote it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_state.h"

namespace engine {

// Writes "KVXIntermediary.exe" (resource 12 of type INTERMEDIARY) into the
// program folder; true when it is there.
bool ExtractIntermediary(RunState& s);

// One helper task and the "<NOUAC>" shortcuts it serves (indexes into the
// link items): shortcuts that differ only in where they lie share a task.
struct NoUacTask {
    std::wstring name;
    std::vector<std::size_t> links;
};
// The helper tasks this installation makes; none when it makes none (before
// Windows Vista, without Task Scheduler 2.0, for a non-administrator).
std::vector<NoUacTask> NoUacTasks(const RunState& s);

// Adds a "CREATE" task item per helper task, for the task phase to create
// with the others.  True when any was added.
bool QueueNoUacTasks(RunState& s);

// Whether the helper task exists and runs elevated, as the service tells.
bool HelperTaskReady(const std::wstring& folder, const std::wstring& name);

// Points the shortcuts whose task is ready at the intermediary helper.
void RedirectNoUacShortcuts(RunState& s,
                            const std::function<bool(const std::wstring& folder, const std::wstring& name)>& ready =
                                HelperTaskReady);

}  // namespace engine
