/*
 * Builds and registers one Task Scheduler task from a TaskSpec. CreateScheduledTask connects to
 * the service, creates a definition, fills its registration info, principal, settings, one trigger
 * and one action, makes the task folder, then registers the task and looks it up again. Every
 * property set goes through a Submission, which appends a line to TaskCreation's submitted list
 * and, on refusal, appends the HRESULT, sets a failure flag and stores the error number. A refused
 * property does not stop the build; only registration decides between result 0 and success, which
 * is 1 when nothing was refused earlier and 2 otherwise.
 */
#include "engine/task_creation.h"

#include <windows.h>

#include "base/dynamic_api.h"
#include "base/text.h"
#include "engine/task_interfaces.h"
#include "journal/task_service.h"

namespace engine {

namespace {

using journal::Bstr;
using journal::ComPtr;

// A VARIANT of type VT_EMPTY, used for optional arguments that are not given.
VARIANT Empty() {
    VARIANT v;
    ::VariantInit(&v);
    return v;
}

// Eight upper-case hex digits after "0x", so E_INVALIDARG reads "0x80070057"; the buffer holds
// those 10 characters and the terminator.
std::wstring Hex(long value) {
    wchar_t text[16];
    ::wsprintfW(text, L"0x%08lX", static_cast<unsigned long>(value));
    return text;
}

// Pads to two digits: 7 gives "07", 12 stays "12".
std::wstring Two(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

// The steps of one creation and what became of each.
class Submission {
public:
    explicit Submission(TaskCreation& out) : out_(out) {}

    // Records the property; true when the service took it.
    bool Step(const std::wstring& property, const std::wstring& value, HRESULT hr) {
        // A refused step reads, for example, "Settings.Priority: 7 (refused: 0x80070057)";
        // errorNumber keeps the most recent refusal.
        std::wstring line = property + L": " + value;
        if (FAILED(hr)) {
            line += L" (refused: " + Hex(hr) + L")";
            failed_ = true;
            out_.errorNumber = hr;
        }
        out_.submitted.push_back(std::move(line));
        return SUCCEEDED(hr);
    }
    bool Flag(const std::wstring& property, bool value, HRESULT hr) {
        return Step(property, value ? L"True" : L"False", hr);
    }
    // Reaching one of the definition's parts: listed only when refused.
    bool Object(const std::wstring& part, HRESULT hr) {
        // A part reached successfully leaves no line; a refused one is listed with an empty value.
        if (SUCCEEDED(hr)) return true;
        return Step(part, L"", hr);
    }
    bool Number(const std::wstring& property, long value, HRESULT hr) {
        return Step(property, std::to_wstring(value), hr);
    }
    bool failed() const { return failed_; }
    // Resets only the flag; the listed lines and errorNumber stay as they are.
    void clearFailure() { failed_ = false; }

private:
    TaskCreation& out_;
    bool failed_ = false;
};

VARIANT_BOOL Vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

void FillPrincipal(ITaskDefinition* def, const TaskSpec& taskSpec, const std::wstring& stamp, Submission& sub) {
    ComPtr<IPrincipal> p;
    if (!sub.Object(L"Principal", def->get_Principal(p.put()))) return;
    // The principal id is "P" followed by the stamp of four-digit year, two-digit month and day, a
    // hyphen, then two-digit hour and minute.
    sub.Step(L"Principal.Id", L"P" + stamp, p->put_Id(Bstr(L"P" + stamp)));
    sub.Step(L"Principal.DisplayName", taskSpec.TaskName, p->put_DisplayName(Bstr(taskSpec.TaskName)));
    // A group id wins over a user id: UserId is set only when GroupId is empty.
    if (!taskSpec.GroupId.empty()) sub.Step(L"Principal.GroupId", taskSpec.GroupId, p->put_GroupId(Bstr(taskSpec.GroupId)));
    if (!taskSpec.UserId.empty() && taskSpec.GroupId.empty())
        sub.Step(L"Principal.UserId", taskSpec.UserId, p->put_UserId(Bstr(taskSpec.UserId)));
    // The definition's number is passed as the logon type without a range check.
    sub.Number(L"Principal.LogonType", taskSpec.LogonType, p->put_LogonType(static_cast<TASK_LOGON_TYPE>(taskSpec.LogonType)));
    // Only an elevated task sets the run level; otherwise it stays at the definition's default.
    if (taskSpec.RunElevated) sub.Number(L"Principal.RunLevel", 1, p->put_RunLevel(TASK_RUNLEVEL_HIGHEST));
}

void FillSettings(ITaskDefinition* def, const TaskSpec& taskSpec, Submission& sub) {
    ComPtr<ITaskSettings> t;
    if (!sub.Object(L"Settings", def->get_Settings(t.put()))) return;
    // Every task is enabled and may be started on demand, whatever the spec says.
    sub.Flag(L"Settings.Enabled", true, t->put_Enabled(VARIANT_TRUE));
    sub.Flag(L"Settings.StartWhenAvailable", taskSpec.StartWhenAvailable, t->put_StartWhenAvailable(Vb(taskSpec.StartWhenAvailable)));
    sub.Flag(L"Settings.AllowDemandStart", true, t->put_AllowDemandStart(VARIANT_TRUE));
    // Set even when empty, unlike the execution time limit below.
    sub.Step(L"Settings.DeleteExpiredTaskAfter", taskSpec.DeleteExpiredTaskAfter,
             t->put_DeleteExpiredTaskAfter(Bstr(taskSpec.DeleteExpiredTaskAfter)));
    if (!taskSpec.ExecutionTimeLimit.empty())
        sub.Step(L"Settings.ExecutionTimeLimit", taskSpec.ExecutionTimeLimit,
                 t->put_ExecutionTimeLimit(Bstr(taskSpec.ExecutionTimeLimit)));
    sub.Flag(L"Settings.WakeToRun", taskSpec.WakeToRun, t->put_WakeToRun(Vb(taskSpec.WakeToRun)));
    // A priority of 0 means unset and becomes 7.
    const int priority = taskSpec.Priority == 0 ? 7 : taskSpec.Priority;
    sub.Number(L"Settings.Priority", priority, t->put_Priority(priority));
    sub.Flag(L"Settings.DisallowStartIfOnBatteries", taskSpec.NoBatteryStart,
             t->put_DisallowStartIfOnBatteries(Vb(taskSpec.NoBatteryStart)));
    sub.Flag(L"Settings.StopIfGoingOnBatteries", taskSpec.StopIfGoingOnBattery,
             t->put_StopIfGoingOnBatteries(Vb(taskSpec.StopIfGoingOnBattery)));
    // The spec stores the opposite sense, so the flag is inverted.
    sub.Flag(L"Settings.AllowHardTerminate", !taskSpec.BlockHardTerminate,
             t->put_AllowHardTerminate(Vb(!taskSpec.BlockHardTerminate)));
    sub.Flag(L"Settings.Hidden", taskSpec.Hidden, t->put_Hidden(Vb(taskSpec.Hidden)));
    // The compatibility level is always 2.
    sub.Number(L"Settings.Compatibility", 2, t->put_Compatibility(TASK_COMPATIBILITY_V2));
    sub.Flag(L"Settings.RunOnlyIfIdle", taskSpec.RunOnlyIfIdle, t->put_RunOnlyIfIdle(Vb(taskSpec.RunOnlyIfIdle)));
    ComPtr<IIdleSettings> idle;
    // The idle values are set whenever the idle settings can be reached, even when RunOnlyIfIdle
    // is false.
    if (sub.Object(L"Settings.IdleSettings", t->get_IdleSettings(idle.put()))) {
        sub.Step(L"Settings.IdleSettings.IdleDuration", taskSpec.IdleDuration, idle->put_IdleDuration(Bstr(taskSpec.IdleDuration)));
        sub.Step(L"Settings.IdleSettings.WaitTimeout", taskSpec.IdleWaitTimeout,
                 idle->put_WaitTimeout(Bstr(taskSpec.IdleWaitTimeout)));
        sub.Flag(L"Settings.IdleSettings.StopOnIdleEnd", taskSpec.StopOnIdleEnd, idle->put_StopOnIdleEnd(Vb(taskSpec.StopOnIdleEnd)));
        sub.Flag(L"Settings.IdleSettings.RestartOnIdle", taskSpec.RestartOnIdle, idle->put_RestartOnIdle(Vb(taskSpec.RestartOnIdle)));
    }
    sub.Number(L"Settings.MultipleInstances", taskSpec.MultipleInstances,
               t->put_MultipleInstances(static_cast<TASK_INSTANCES_POLICY>(taskSpec.MultipleInstances)));
    sub.Number(L"Settings.RestartCount", taskSpec.RestartCount, t->put_RestartCount(taskSpec.RestartCount));
    sub.Step(L"Settings.RestartInterval", taskSpec.RestartInterval, t->put_RestartInterval(Bstr(taskSpec.RestartInterval)));
    sub.Flag(L"Settings.RunOnlyIfNetworkAvailable", taskSpec.RunOnlyIfNetworkAvail,
             t->put_RunOnlyIfNetworkAvailable(Vb(taskSpec.RunOnlyIfNetworkAvail)));
    // Network settings are touched only for tasks that need the network, and then only the id and
    // name that are given.
    if (!taskSpec.RunOnlyIfNetworkAvail) return;
    ComPtr<INetworkSettings> network;
    if (!sub.Object(L"Settings.NetworkSettings", t->get_NetworkSettings(network.put()))) return;
    if (!taskSpec.NetworkId.empty())
        sub.Step(L"Settings.NetworkSettings.Id", taskSpec.NetworkId, network->put_Id(Bstr(taskSpec.NetworkId)));
    if (!taskSpec.NetworkName.empty())
        sub.Step(L"Settings.NetworkSettings.Name", taskSpec.NetworkName, network->put_Name(Bstr(taskSpec.NetworkName)));
}

// The part every trigger type shares; the delay is set by the caller
// where each type keeps it.
void FillCommonTrigger(ITrigger* trigger, const TaskSpec& taskSpec, Submission& sub) {
    // The time trigger (type 1) is skipped here because FillTypedTrigger sets its start boundary
    // itself, even when empty.
    if (!taskSpec.TriggerStartTime.empty() && taskSpec.TriggerType != 1)
        sub.Step(L"Trigger.StartBoundary", taskSpec.TriggerStartTime, trigger->put_StartBoundary(Bstr(taskSpec.TriggerStartTime)));
    if (!taskSpec.TriggerStopTime.empty())
        sub.Step(L"Trigger.EndBoundary", taskSpec.TriggerStopTime, trigger->put_EndBoundary(Bstr(taskSpec.TriggerStopTime)));
    // The same execution time limit as in the settings is also placed on the trigger.
    if (!taskSpec.ExecutionTimeLimit.empty())
        sub.Step(L"Trigger.ExecutionTimeLimit", taskSpec.ExecutionTimeLimit,
                 trigger->put_ExecutionTimeLimit(Bstr(taskSpec.ExecutionTimeLimit)));
    // Repetition is set only when an interval is given; its duration is passed even when empty.
    if (taskSpec.TriggerRepeatInterval.empty()) return;
    ComPtr<IRepetitionPattern> repetition;
    if (!sub.Object(L"Trigger.Repetition", trigger->get_Repetition(repetition.put()))) return;
    sub.Step(L"Trigger.Repetition.Duration", taskSpec.TriggerRepeatDuration,
             repetition->put_Duration(Bstr(taskSpec.TriggerRepeatDuration)));
    sub.Step(L"Trigger.Repetition.Interval", taskSpec.TriggerRepeatInterval,
             repetition->put_Interval(Bstr(taskSpec.TriggerRepeatInterval)));
    sub.Flag(L"Trigger.Repetition.StopAtDurationEnd", taskSpec.TriggerRepeatStopAtDurationEnd,
             repetition->put_StopAtDurationEnd(Vb(taskSpec.TriggerRepeatStopAtDurationEnd)));
}

template <typename T>
bool As(ITrigger* trigger, REFIID iid, ComPtr<T>& out, Submission& sub, const wchar_t* name) {
    // A refused interface query is listed under the given part name, and out stays null.
    return sub.Object(name, trigger->QueryInterface(iid, reinterpret_cast<void**>(out.put())));
}

void FillTypedTrigger(ITrigger* trigger, const TaskSpec& taskSpec, Submission& sub) {
    const std::wstring& delay = taskSpec.TriggerDelay;
    // The numbers are TASK_TRIGGER_TYPE2 values: 1 time, 2 daily, 3 weekly, 4 monthly, 5 monthly
    // by day of week, 6 idle, 8 boot, 9 logon, 11 session state change.
    switch (taskSpec.TriggerType) {
        case 1: {
            // A time trigger always gets a start boundary, even an empty one.
            sub.Step(L"Trigger.StartBoundary", taskSpec.TriggerStartTime,
                     trigger->put_StartBoundary(Bstr(taskSpec.TriggerStartTime)));
            FillCommonTrigger(trigger, taskSpec, sub);
            ComPtr<ITimeTrigger> t;
            // The time trigger interface is queried only when a delay is given, so a refusal there
            // is listed only in that case.
            if (!delay.empty() && As(trigger, IID_ITimeTrigger, t, sub, L"TimeTrigger"))
                sub.Step(L"Trigger.RandomDelay", delay, t->put_RandomDelay(Bstr(delay)));
            return;
        }
        case 2: {
            ComPtr<IDailyTrigger> t;
            if (As(trigger, IID_IDailyTrigger, t, sub, L"DailyTrigger")) {
                // An interval of 0 means unset and becomes every day; the weekly case below does
                // the same for weeks.
                const short days = taskSpec.TriggerDaysInterval == 0 ? 1 : taskSpec.TriggerDaysInterval;
                sub.Number(L"Trigger.DaysInterval", days, t->put_DaysInterval(days));
            }
            FillCommonTrigger(trigger, taskSpec, sub);
            // t is null when the query was refused, so the delay is then skipped.
            if (t && !delay.empty()) sub.Step(L"Trigger.RandomDelay", delay, t->put_RandomDelay(Bstr(delay)));
            return;
        }
        case 3: {
            ComPtr<taskschd::IWeeklyTrigger> t;
            if (As(trigger, taskschd::kIidWeeklyTrigger, t, sub, L"WeeklyTrigger")) {
                const short weeks = taskSpec.TriggerWeeksInterval == 0 ? 1 : taskSpec.TriggerWeeksInterval;
                sub.Number(L"Trigger.WeeksInterval", weeks, t->put_WeeksInterval(weeks));
                sub.Number(L"Trigger.DaysOfWeek", taskSpec.TriggerDaysOfWeek, t->put_DaysOfWeek(taskSpec.TriggerDaysOfWeek));
            }
            FillCommonTrigger(trigger, taskSpec, sub);
            if (t && !delay.empty()) sub.Step(L"Trigger.RandomDelay", delay, t->put_RandomDelay(Bstr(delay)));
            return;
        }
        case 4: {
            ComPtr<taskschd::IMonthlyTrigger> t;
            if (As(trigger, taskschd::kIidMonthlyTrigger, t, sub, L"MonthlyTrigger")) {
                // No months named: every month of the year.
                const short months = taskSpec.TriggerMonthsOfYear == 0 ? 4095 : taskSpec.TriggerMonthsOfYear;
                sub.Number(L"Trigger.DaysOfMonth", taskSpec.TriggerDaysOfMonth, t->put_DaysOfMonth(taskSpec.TriggerDaysOfMonth));
                sub.Number(L"Trigger.MonthsOfYear", months, t->put_MonthsOfYear(months));
                sub.Flag(L"Trigger.RunOnLastDayOfMonth", taskSpec.TriggerRunOnLastDayOfMonth,
                         t->put_RunOnLastDayOfMonth(Vb(taskSpec.TriggerRunOnLastDayOfMonth)));
            }
            FillCommonTrigger(trigger, taskSpec, sub);
            if (t && !delay.empty()) sub.Step(L"Trigger.RandomDelay", delay, t->put_RandomDelay(Bstr(delay)));
            return;
        }
        case 5: {
            ComPtr<taskschd::IMonthlyDOWTrigger> t;
            if (As(trigger, taskschd::kIidMonthlyDOWTrigger, t, sub, L"MonthlyDOWTrigger")) {
                sub.Number(L"Trigger.DaysOfWeek", taskSpec.TriggerDaysOfWeek, t->put_DaysOfWeek(taskSpec.TriggerDaysOfWeek));
                // Unlike the monthly case, months are passed as given, so 0 is not turned into
                // every month.
                sub.Number(L"Trigger.MonthsOfYear", taskSpec.TriggerMonthsOfYear, t->put_MonthsOfYear(taskSpec.TriggerMonthsOfYear));
                sub.Number(L"Trigger.WeeksOfMonth", taskSpec.TriggerWeeksOfMonth, t->put_WeeksOfMonth(taskSpec.TriggerWeeksOfMonth));
                sub.Flag(L"Trigger.RunOnLastWeekOfMonth", taskSpec.TriggerRunOnLastWeekOfMonth,
                         t->put_RunOnLastWeekOfMonth(Vb(taskSpec.TriggerRunOnLastWeekOfMonth)));
            }
            FillCommonTrigger(trigger, taskSpec, sub);
            if (t && !delay.empty()) sub.Step(L"Trigger.RandomDelay", delay, t->put_RandomDelay(Bstr(delay)));
            return;
        }
        // An idle trigger takes only the shared part.
        case 6: FillCommonTrigger(trigger, taskSpec, sub); return;
        case 8: {
            FillCommonTrigger(trigger, taskSpec, sub);
            ComPtr<taskschd::IBootTrigger> t;
            if (!delay.empty() && As(trigger, taskschd::kIidBootTrigger, t, sub, L"BootTrigger"))
                sub.Step(L"Trigger.Delay", delay, t->put_Delay(Bstr(delay)));
            return;
        }
        case 9: {
            FillCommonTrigger(trigger, taskSpec, sub);
            ComPtr<taskschd::ILogonTrigger> t;
            // When the logon interface cannot be reached, the delay and the user are both skipped.
            if (!As(trigger, taskschd::kIidLogonTrigger, t, sub, L"LogonTrigger")) return;
            if (!delay.empty()) sub.Step(L"Trigger.Delay", delay, t->put_Delay(Bstr(delay)));
            if (!taskSpec.TriggerUserId.empty())
                sub.Step(L"Trigger.UserId", taskSpec.TriggerUserId, t->put_UserId(Bstr(taskSpec.TriggerUserId)));
            return;
        }
        case 11: {
            FillCommonTrigger(trigger, taskSpec, sub);
            ComPtr<taskschd::ISessionStateChangeTrigger> t;
            if (!As(trigger, taskschd::kIidSessionStateChangeTrigger, t, sub, L"SessionStateChangeTrigger")) return;
            if (!delay.empty()) sub.Step(L"Trigger.Delay", delay, t->put_Delay(Bstr(delay)));
            if (!taskSpec.TriggerUserId.empty())
                sub.Step(L"Trigger.UserId", taskSpec.TriggerUserId, t->put_UserId(Bstr(taskSpec.TriggerUserId)));
            // The state change number is passed without a check.
            sub.Number(L"Trigger.StateChange", taskSpec.TriggerStateChange,
                       t->put_StateChange(taskSpec.TriggerStateChange));
            return;
        }
        default: return;
    }
}

// Types 0, 7, 10 and anything above 11 give a task with no trigger at all.
bool IsCreatedTriggerType(int type) { return (type >= 1 && type <= 6) || type == 8 || type == 9 || type == 11; }

void FillTrigger(ITaskDefinition* def, const TaskSpec& taskSpec, const std::wstring& stamp, Submission& sub) {
    if (!IsCreatedTriggerType(taskSpec.TriggerType)) return;
    ComPtr<ITriggerCollection> triggers;
    ComPtr<ITrigger> trigger;
    if (!sub.Object(L"Triggers", def->get_Triggers(triggers.put()))) return;
    // When the collection refuses the type, no trigger exists, so nothing else is set on it.
    if (!sub.Number(L"Triggers.Create", taskSpec.TriggerType,
                    triggers->Create(static_cast<TASK_TRIGGER_TYPE2>(taskSpec.TriggerType), trigger.put())))
        return;
    FillTypedTrigger(trigger.get(), taskSpec, sub);
    // The trigger id uses the same stamp as the principal id, with "T" in front.
    sub.Step(L"Trigger.Id", L"T" + stamp, trigger->put_Id(Bstr(L"T" + stamp)));
    sub.Flag(L"Trigger.Enabled", true, trigger->put_Enabled(VARIANT_TRUE));
}

// The working folder of a program action: the folder part of the program
// path (a path followed by arguments is cut after its extension first).
std::wstring WorkingFolderOf(std::wstring exe) {
    // Only the first dot is considered, and the cut happens only when a space follows three
    // characters after it: "C:\Tools\run.exe /q" becomes "C:\Tools\run.exe" and then gives
    // "C:\Tools".
    const std::size_t dot = exe.find(L'.');
    if (dot != std::wstring::npos && dot + 4 < exe.size() && exe[dot + 4] == L' ') exe.resize(dot + 4);
    const std::size_t slash = exe.rfind(L'\\');
    // Text with no backslash is returned whole as the folder.
    return slash == std::wstring::npos ? exe : exe.substr(0, slash);
}

void FillAction(ITaskDefinition* def, const TaskSpec& taskSpec, Submission& sub) {
    // TASK_ACTION_TYPE 0 runs a program, 6 sends mail and 7 shows a message; any other type gives
    // a task with no action.
    if (taskSpec.ActionType != 0 && taskSpec.ActionType != 6 && taskSpec.ActionType != 7) return;
    ComPtr<IActionCollection> actions;
    ComPtr<IAction> action;
    if (!sub.Object(L"Actions", def->get_Actions(actions.put()))) return;
    if (!sub.Number(L"Actions.Create", taskSpec.ActionType,
                    actions->Create(static_cast<TASK_ACTION_TYPE>(taskSpec.ActionType), action.put())))
        return;
    if (taskSpec.ActionType == 7) {
        ComPtr<taskschd::IShowMessageAction> m;
        if (!sub.Object(L"ShowMessageAction", action->QueryInterface(taskschd::kIidShowMessageAction, reinterpret_cast<void**>(m.put()))))
            return;
        // Without a title the message box uses the task's name.
        const std::wstring title = taskSpec.ActionShowMsgTitle.empty() ? taskSpec.TaskName : taskSpec.ActionShowMsgTitle;
        sub.Step(L"Action.MessageBody", taskSpec.ActionShowMsgText, m->put_MessageBody(Bstr(taskSpec.ActionShowMsgText)));
        sub.Step(L"Action.Title", title, m->put_Title(Bstr(title)));
        return;
    }
    if (taskSpec.ActionType == 6) {
        ComPtr<taskschd::IEmailAction> e;
        if (!sub.Object(L"EmailAction", action->QueryInterface(taskschd::kIidEmailAction, reinterpret_cast<void**>(e.put()))))
            return;
        sub.Step(L"Action.Server", taskSpec.ActionEmailServer, e->put_Server(Bstr(taskSpec.ActionEmailServer)));
        sub.Step(L"Action.From", taskSpec.ActionEmailFrom, e->put_From(Bstr(taskSpec.ActionEmailFrom)));
        sub.Step(L"Action.ReplyTo", taskSpec.ActionEmailReplyTo, e->put_ReplyTo(Bstr(taskSpec.ActionEmailReplyTo)));
        sub.Step(L"Action.To", taskSpec.ActionEmailTo, e->put_To(Bstr(taskSpec.ActionEmailTo)));
        sub.Step(L"Action.Subject", taskSpec.ActionEmailSubject, e->put_Subject(Bstr(taskSpec.ActionEmailSubject)));
        sub.Step(L"Action.Body", taskSpec.ActionEmailBody, e->put_Body(Bstr(taskSpec.ActionEmailBody)));
        // The attachment list always has one element, even when the attachment text is empty.
        SAFEARRAY* list = ::SafeArrayCreateVector(VT_VARIANT, 0, 1);
        if (list != nullptr) {
            LONG index = 0;
            VARIANT item = Empty();
            item.vt = VT_BSTR;
            item.bstrVal = ::SysAllocString(taskSpec.ActionEmailAttachment.c_str());
            ::SafeArrayPutElement(list, &index, &item);
            ::VariantClear(&item);
            sub.Step(L"Action.Attachments", taskSpec.ActionEmailAttachment, e->put_Attachments(list));
            ::SafeArrayDestroy(list);
        }
        return;
    }
    ComPtr<IExecAction> x;
    if (!sub.Object(L"ExecAction", action->QueryInterface(IID_IExecAction, reinterpret_cast<void**>(x.put()))))
        return;
    sub.Step(L"Action.Path", taskSpec.ActionExe, x->put_Path(Bstr(taskSpec.ActionExe)));
    // "NODEFINE", in any case, leaves the working directory unset; an empty value derives it from
    // the program path.
    if (!base::EqualsNoCase(taskSpec.ActionExeWorkingDirectory, L"NODEFINE")) {
        const std::wstring folder =
            taskSpec.ActionExeWorkingDirectory.empty() ? WorkingFolderOf(taskSpec.ActionExe) : taskSpec.ActionExeWorkingDirectory;
        sub.Step(L"Action.WorkingDirectory", folder, x->put_WorkingDirectory(Bstr(folder)));
    }
    if (!taskSpec.ActionExeArgs.empty())
        sub.Step(L"Action.Arguments", taskSpec.ActionExeArgs, x->put_Arguments(Bstr(taskSpec.ActionExeArgs)));
}

// Registers the definition in the folder under the task's name and looks
// it up again; false when either fails (or the logon type allows none).
bool Register(ITaskService* service, ITaskDefinition* def, const TaskSpec& taskSpec, const std::wstring& folderPath,
              Submission& sub) {
    ComPtr<ITaskFolder> folder;
    if (!sub.Step(L"GetFolder", folderPath, service->GetFolder(Bstr(folderPath), folder.put()))) return false;
    // The account registered is the group when one is given, else the user.
    const std::wstring user = !taskSpec.GroupId.empty() ? taskSpec.GroupId : taskSpec.UserId;
    VARIANT userArg = Empty(), passwordArg = Empty(), sddl = Empty();
    // TASK_LOGON_TYPE values: 0 none, 1 password, 4 group and 6 interactive token or password pass
    // the account and password; 2 S4U and 3 interactive token pass neither; 5 service account
    // passes the account with an empty security descriptor string.
    switch (taskSpec.LogonType) {
        case 0: case 1: case 4: case 6:
            userArg = journal::TextVariant(user);
            passwordArg = journal::TextVariant(taskSpec.Pw);
            break;
        case 2: case 3: break;
        case 5:
            userArg = journal::TextVariant(user);
            sddl.vt = VT_BSTR;
            sddl.bstrVal = ::SysAllocString(L"");
            break;
        // Any other logon type is listed as refused with E_INVALIDARG and nothing is registered.
        default: sub.Number(L"RegisterTaskDefinition.LogonType", taskSpec.LogonType, E_INVALIDARG); return false;
    }
    ComPtr<IRegisteredTask> registered;
    // TASK_CREATE_OR_UPDATE lets a task of the same name be replaced instead of refused.
    const HRESULT hr = folder->RegisterTaskDefinition(Bstr(taskSpec.TaskName), def, TASK_CREATE_OR_UPDATE, userArg,
                                                      passwordArg, static_cast<TASK_LOGON_TYPE>(taskSpec.LogonType), sddl,
                                                      registered.put());
    ::VariantClear(&userArg);
    ::VariantClear(&passwordArg);
    ::VariantClear(&sddl);
    if (!sub.Step(L"RegisterTaskDefinition", taskSpec.TaskName + L" as " + (user.empty() ? L"(no user)" : user), hr))
        return false;
    ComPtr<IRegisteredTask> check;
    // Looking the task up again confirms registration; the task found is released at once.
    return sub.Step(L"GetTask", taskSpec.TaskName, folder->GetTask(Bstr(taskSpec.TaskName), check.put()));
}

}  // namespace

TaskCreation CreateScheduledTask(const TaskSpec& taskSpec, const std::wstring& defaultAuthor, const LocalMoment& now) {
    TaskCreation out;
    Submission sub(out);
    journal::ComThreadScope com;
    // The stamp shared by the principal and trigger ids, to the minute of the given local time.
    const std::wstring stamp = std::to_wstring(now.year) + Two(now.month) + Two(now.day) + L"-" + Two(now.hour) +
                               Two(now.minute);
    ComPtr<ITaskService> service;
    ComPtr<ITaskDefinition> def;
    // Without a service or a new definition nothing can be built, and the result is returned
    // unset.
    if (!sub.Step(L"Service", L"Connect", journal::ConnectTaskService(service)) ||
        !sub.Step(L"NewTask", L"0", service->NewTask(0, def.put())))
        return out;
    ComPtr<IRegistrationInfo> info;
    if (sub.Object(L"RegistrationInfo", def->get_RegistrationInfo(info.put()))) {
        // A task without its own author takes the caller's default.
        const std::wstring author = taskSpec.TaskAuthor.empty() ? defaultAuthor : taskSpec.TaskAuthor;
        sub.Step(L"RegistrationInfo.Description", taskSpec.TaskDesc, info->put_Description(Bstr(taskSpec.TaskDesc)));
        sub.Step(L"RegistrationInfo.Author", author, info->put_Author(Bstr(author)));
    }
    FillPrincipal(def.get(), taskSpec, stamp, sub);
    FillSettings(def.get(), taskSpec, sub);
    FillTrigger(def.get(), taskSpec, stamp, sub);
    FillAction(def.get(), taskSpec, sub);
    const std::wstring folderPath = journal::TaskFolderPath(taskSpec.TaskFolder);
    ComPtr<ITaskFolder> root;
    // The root folder is fetched even for the root path, since it is also what removes a folder
    // chain after a failed registration.
    const bool haveRoot = SUCCEEDED(service->GetFolder(Bstr(L"\\"), root.put()));
    if (folderPath != L"\\" && haveRoot) {
        // A folder that exists already is what the task needs all the same.
        ComPtr<ITaskFolder> made;
        const VARIANT none = Empty();
        // The result is ignored, as the folder may already exist; a folder truly missing shows up
        // as GetFolder's refusal in Register.
        root->CreateFolder(Bstr(folderPath), none, made.put());
    }
    // Failures so far are set aside and the flag cleared, so Register's outcome can be judged by
    // itself.
    const bool failedBefore = sub.failed();
    const long errorBefore = out.errorNumber;
    sub.clearFailure();
    bool registered = Register(service.get(), def.get(), taskSpec, folderPath, sub);
    // The retry happens only when registration was the first failure of the build and the spec
    // both asks for elevation and allows creating the task anyway.
    if (!registered && !failedBefore && taskSpec.RunElevated && taskSpec.RunElevatedCreateAnyway) {
        // The service may refuse the highest run level to this account:
        // the task is made to run at the normal level instead.
        ComPtr<IPrincipal> principal;
        if (SUCCEEDED(def->get_Principal(principal.put())))
            sub.Number(L"Principal.RunLevel", 0, principal->put_RunLevel(TASK_RUNLEVEL_LUA));
        // The retry is judged on its own, not on the first attempt's refusals.
        sub.clearFailure();
        registered = Register(service.get(), def.get(), taskSpec, folderPath, sub);
    }
    if (!registered) {
        // Folder removal is left to journal::RemoveTaskFolderChain, and is skipped for the root
        // folder or when the root could not be reached.
        if (folderPath != L"\\" && haveRoot) journal::RemoveTaskFolderChain(root.get(), folderPath);
        out.result = 0;
        return out;
    }
    // An earlier refusal's number is restored when none is now held.
    if (failedBefore && out.errorNumber == 0) out.errorNumber = errorBefore;
    // 2 means the task is registered but some property was refused along the way.
    out.result = failedBefore ? 2 : 1;
    return out;
}

}  // namespace engine
