// Creating and starting scheduled tasks through Task Scheduler 2.0, from the
// settings of a task that the task definition reader filled.
#pragma once

#include <string>
#include <vector>

#include "definition/task_definition.h"

namespace engine {

// A task as the definition describes it, read by the definition's layer.
using definition::LocalMoment;
using definition::ReadTaskDefinition;
using definition::TaskReadContext;
using definition::TaskRequest;
using definition::TaskSpec;

struct TaskCreation {
    int result = 0;       // 1 created as specified, 2 created but a setting was refused, 0 not created
    long errorNumber = 0; // the error of the last step that failed
    // Every property handed to the service, as "Object.Property: value",
    // with the error of those it refused: what the task was meant to be,
    // for the log, whatever the service kept of it.
    std::vector<std::wstring> submitted;
};

// Registers the task.  defaultAuthor: the author when the definition names
// none (the setup program's own name).  A refused registration is tried
// once more without elevation when the definition allows it; folders made
// for a task that could not be registered are removed again.
TaskCreation CreateScheduledTask(const TaskSpec& taskSpec, const std::wstring& defaultAuthor, const LocalMoment& now);
}  // namespace engine
