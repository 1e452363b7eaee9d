/*
 * Carries out the scheduled-task items of a run: the definition's items followed by the helper
 * tasks, each kept or skipped by whether the process is elevated and dispatched on its
 * upper-cased, trimmed action name. CreateAndDeleteTasks handles CREATE (or an empty name) and
 * DELETE, and RunTaskItems handles RUN; both first check TaskSchedulerUsable and give up silently
 * past its log line when it fails. Each item is read with ReadTaskDefinition inside an
 * ItemContext, so it may run impersonating the logged-on user and be read against that user's
 * name. A created task is recorded twice, in UninstallTaskRecords for the uninstaller and in the
 * journal for rollback.
 */
#include "engine/task_items.h"

#include <windows.h>

#include "base/text.h"
#include "engine/task_creation.h"
#include "definition/task_definition.h"
#include "journal/task_service.h"

namespace engine {

namespace {

using definition::TaskItem;

// An item marked admin-only is skipped for a standard user, one marked non-admin is skipped when
// elevated, and any other AppliesTo value applies to both.
bool Applies(const RunState& s, const TaskItem& item) {
    if (item.AppliesTo == definition::kTaskAdmin && !s.IsAdmin) return false;
    if (item.AppliesTo == definition::kTaskNonAdmin && s.IsAdmin) return false;
    return true;
}

// Normalises the action so " create " and "Create" both match "CREATE".
std::wstring Action(const TaskItem& item) { return base::UpperCase(base::Trim(item.Name)); }

// An item carried out in the logged-on user's context: the run works for a
// standard user and the item does not ask for the administrator's.
class ItemContext {
public:
    // Impersonation needs all three: the run asks for it, the item does not demand the
    // administrator's context, and a user token exists. If ImpersonateLoggedOnUser fails,
    // impersonating_ stays false and the item proceeds in the process's own context.
    ItemContext(RunState& s, const TaskItem& item) : s_(s) {
        if (!s.ImpersonateUser || item.NaDoWhere == definition::kTaskAdmin || s.UserToken == nullptr) return;
        s.log.WriteEvent(L" - Starting Impersonation");
        impersonating_ = ::ImpersonateLoggedOnUser(s.UserToken) != FALSE;
    }
    // Reverts only an impersonation that started, so the thread's identity returns to the process
    // account when the item's function returns by any path.
    ~ItemContext() {
        if (!impersonating_) return;
        ::RevertToSelf();
        s_.log.WriteEvent(L" - Ending Impersonation");
    }
    // Copying is deleted so that only one object can call RevertToSelf for a given impersonation.
    ItemContext(const ItemContext&) = delete;
    ItemContext& operator=(const ItemContext&) = delete;
    bool impersonating() const { return impersonating_; }

private:
    RunState& s_;
    bool impersonating_ = false;
};

// The account name follows the context actually in effect: the logged-on user only while
// impersonating, otherwise the process account.
TaskReadContext ReadContext(const RunState& s, bool impersonating) {
    return {impersonating ? s.LoggedOnUserName : s.ProcessAccountName, LocalNow()};
}

void LogTaskInfo(RunState& s, const TaskItem& item) {
    s.log.WriteEvent(L" - BEGIN TASK INFO");
    std::wstring text = item.Definition;
    while (text.size() >= 2 && text.ends_with(L"\r\n")) text.resize(text.size() - 2);
    s.log.Write(text);
    s.log.WriteEvent(L" - END TASK INFO");
    s.log.Write(L"");
}

void CreateItem(RunState& s, const TaskItem& item, int number) {
    ItemContext context(s, item);
    s.log.WriteEvent(L" - Reading CREATE Task info");
    TaskSpec taskSpec;
    TaskRequest request;
    // The read runs inside the item's context, so the definition is resolved for the user it will
    // be created for.
    const bool read = ReadTaskDefinition(item.Definition, L"CREATE", ReadContext(s, context.impersonating()), taskSpec, request);
    // The definition is logged even when reading failed, so the log shows the text that could not
    // be read.
    LogTaskInfo(s, item);
    if (!read) {
        // number is the item's 1-based position in TasksOfRun, counting skipped items too.
        s.log.WriteEvent(L" - ERROR: Reading CREATE Task info (TaskSchedulerBlock:" + std::to_wstring(number) + L")");
        return;
    }
    const std::wstring& name = taskSpec.TaskName;
    s.log.WriteEvent(L" - Creating Task (Name: " + name + L")");
    const TaskCreation created = CreateScheduledTask(taskSpec, DefaultTaskAuthor(s), LocalNow());
    // The submitted properties are logged before the outcome, for a failed creation as well.
    LogSubmittedDefinition(s, created.submitted);
    if (created.result == 0) {
        s.log.WriteEvent(L" - ERROR: Creating Task (Name: " + name + L"). Error number: " +
                                      std::to_wstring(created.errorNumber));
        return;
    }
    // Results 1 and 2 both leave a task behind, so both fall through to the recording below; only
    // result 0 returns early.
    if (created.result == 1) s.log.WriteEvent(L" - Success Creating Task (Name: " + name + L")");
    else s.log.WriteEvent(L" - WARNING: Task created, but one or more settings were not accepted (Name: " +
                                       name + L"). Error number: " + std::to_wstring(created.errorNumber));
    // The uninstaller deletes it from this record; a rollback of this run,
    // or of a run killed on the way, from the journal.
    s.UninstallTaskRecords.push_back({context.impersonating(), name, taskSpec.TaskFolder});
    RecordCreatedTask(s, name, taskSpec.TaskFolder);
}

void DeleteItem(RunState& s, const TaskItem& item, int number) {
    ItemContext context(s, item);
    s.log.WriteEvent(L" - Reading DELETE Task info");
    TaskSpec taskSpec;
    TaskRequest request;
    const bool read = ReadTaskDefinition(item.Definition, L"DELETE", ReadContext(s, context.impersonating()), taskSpec, request);
    LogTaskInfo(s, item);
    if (!read) {
        s.log.WriteEvent(L" - ERROR: Reading DELETE Task info (TaskSchedulerBlock:" + std::to_wstring(number) + L")");
        return;
    }
    const std::wstring& name = request.TaskName;
    s.log.WriteEvent(L" - Deleting Task (Name: " + name + L")");
    // The name and folder come from the request, not the task spec that CREATE uses.
    const bool deleted = journal::DeleteScheduledTask(name, request.TaskFolder, request.NoStop);
    s.log.WriteEvent(deleted ? L" - Success Deleting Task (Name: " + name + L")"
                                        : L" - ERROR: Deleting Task (Name: " + name +
                                              L"). The task was either not found or could not be deleted.");
}

void RunItem(RunState& s, const TaskItem& item, int number) {
    ItemContext context(s, item);
    s.log.WriteEvent(L" - Reading RUN Task info");
    TaskSpec taskSpec;
    TaskRequest request;
    // Unlike CREATE and DELETE, the definition text is not written to the log here.
    if (!ReadTaskDefinition(item.Definition, L"RUN", ReadContext(s, context.impersonating()), taskSpec, request)) {
        s.log.WriteEvent(L" - ERROR: Reading RUN Task info (TaskSchedulerBlock:" + std::to_wstring(number) + L")");
        return;
    }
    const std::wstring& name = request.TaskName;
    s.log.WriteEvent(L" - Running Task (Name: " + name + L")");
    const bool started = journal::RunScheduledTask(request);
    s.log.WriteEvent(started ? L" - Success Running Task (Name: " + name + L")"
                                        : L" - ERROR: Running Task (Name: " + name +
                                              L"). The task was either not found or could not be run.");
}

}  // namespace

void LogSubmittedDefinition(RunState& s, const std::vector<std::wstring>& submitted) {
    s.log.WriteEvent(L" - BEGIN SUBMITTED TASK DEFINITION");
    for (const std::wstring& line : submitted) s.log.Write(line);
    s.log.WriteEvent(L" - END SUBMITTED TASK DEFINITION");
}

void RecordCreatedTask(RunState& s, const std::wstring& name, const std::wstring& folder) {
    journal::Change change{journal::ChangeKind::TaskCreated, name, folder};
    // The change is flagged rollbackOnly before it is recorded.
    change.rollbackOnly = true;
    s.journal.Record(std::move(change));
}

// Drops only the last extension: "setup.exe" gives "setup", "my.app.exe" gives "my.app", and a
// name without a dot is returned whole.
std::wstring DefaultTaskAuthor(const RunState& s) {
    const std::size_t dot = s.ExeName.rfind(L'.');
    return dot == std::wstring::npos ? s.ExeName : s.ExeName.substr(0, dot);
}

std::vector<definition::TaskItem> TasksOfRun(const RunState& s) {
    // A copy with the definition's items first and the helper tasks after them, which fixes the
    // item numbers used in error messages.
    std::vector<definition::TaskItem> items = s.TaskItems;
    items.insert(items.end(), s.run.helperTasks.begin(), s.run.helperTasks.end());
    return items;
}

// Applies is not checked here, and any action other than RUN or UNINSTALL… counts, including names
// that CreateAndDeleteTasks then ignores.
bool HasCreateOrDeleteItems(const RunState& s) {
    for (const TaskItem& item : TasksOfRun(s))
        if (Action(item) != L"RUN" && !Action(item).starts_with(L"UNINSTALL")) return true;
    return false;
}

bool HasRunItems(const RunState& s) {
    for (const TaskItem& item : TasksOfRun(s))
        if (Action(item) == L"RUN") return true;
    return false;
}

LocalMoment LocalNow() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // Milliseconds are dropped; the moment has one-second precision.
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

bool TaskSchedulerUsable(RunState& s) {
    // Windows major version 5 or lower has no Task Scheduler 2.0, so this is logged as a note
    // rather than an error.
    if (s.os.OsMajor <= 5) {
        s.log.WriteEvent(L" - Task Scheduler 2.0 service is not available on your OS.");
        return false;
    }
    if (!journal::IsTaskSchedulerAvailable()) {
        s.log.WriteEvent(L" - ERROR: Task scheduler service expected on your OS, but is either not running "
                                  L"or not available.");
        return false;
    }
    return true;
}

void CreateAndDeleteTasks(RunState& s) {
    if (!TaskSchedulerUsable(s)) return;
    const std::vector<TaskItem> items = TasksOfRun(s);
    int count = 0;
    for (const TaskItem& item : items) {
        const std::wstring action = Action(item);
        // The count covers every applicable action except RUN and UNINSTALL…, so actions that are
        // neither CREATE, DELETE nor empty are counted but not processed below.
        if (Applies(s, item) && action != L"RUN" && !action.starts_with(L"UNINSTALL")) ++count;
    }
    s.log.WriteEvent(L" - Total number of tasks to process: " + std::to_wstring(count));
    int number = 0;
    for (const TaskItem& item : items) {
        // number advances before the Applies check, so it stays the item's position in the full
        // list.
        ++number;
        if (!Applies(s, item)) continue;
        const std::wstring action = Action(item);
        if (action.empty() || action == L"CREATE") CreateItem(s, item, number);
        else if (action == L"DELETE") DeleteItem(s, item, number);
    }
}

void RunTaskItems(RunState& s) {
    if (!TaskSchedulerUsable(s)) return;
    const std::vector<TaskItem> items = TasksOfRun(s);
    int count = 0;
    for (const TaskItem& item : items)
        if (Applies(s, item) && Action(item) == L"RUN") ++count;
    s.log.WriteEvent(L" - Total number of tasks to process: " + std::to_wstring(count));
    int number = 0;
    for (const TaskItem& item : items) {
        ++number;
        if (Applies(s, item) && Action(item) == L"RUN") RunItem(s, item, number);
    }
}

}  // namespace engine
