// The scheduled-task items of an installation: created and deleted before
// the shortcuts (the helper tasks of "<NOUAC>" shortcuts among them), run
// after the uninstall definition file is written.  Every task this run
// creates is recorded, so that a rollback and the uninstaller delete it.
#pragma once

#include <string>
#include <vector>

#include "engine/task_creation.h"
#include "engine/run_state.h"

namespace engine {

// Whether the task items can be carried out here; when not, the log says
// why in one line.  Called first by each task phase.
bool TaskSchedulerUsable(RunState& s);

// Whether the definition holds items for the pass (its log frame is left
// out otherwise).
// The definition's task items, then the helper tasks this run added.
std::vector<definition::TaskItem> TasksOfRun(const RunState& s);

bool HasCreateOrDeleteItems(const RunState& s);
bool HasRunItems(const RunState& s);

// The CREATE and DELETE items, in list order.
void CreateAndDeleteTasks(RunState& s);

// The RUN items.
void RunTaskItems(RunState& s);

// The author of a task whose definition names none: the setup program's
// own file name without its extension.
std::wstring DefaultTaskAuthor(const RunState& s);

// What a creation handed to the service, between " - BEGIN SUBMITTED TASK
// DEFINITION" and its END line: the task as it was meant to be, whatever
// the service kept of it.
void LogSubmittedDefinition(RunState& s, const std::vector<std::wstring>& submitted);

// A task this run created, in the journal: a rollback deletes it, also the
// recovery of a run that was killed.
void RecordCreatedTask(RunState& s, const std::wstring& name, const std::wstring& folder);

// The moment "now" for task definitions, in local time.
LocalMoment LocalNow();

}  // namespace engine
