// The text that names a scheduled task and everything it needs: lines of
// key, colon and value, read into the settings of a task to create or a task
// request (delete, run).  Symbolic Task Scheduler names become their
// numbers, lists of names are combined, relative times are expanded.  No
// call to Windows is made here: the caller gives the moment "now" and the
// account that "CURRENT USER" stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/task_run.h"

namespace definition {

using journal::TaskRequest;

// Everything a created task gets, with the defaults a definition that
// leaves a key out gets.
struct TaskSpec {
    std::wstring TaskName, TaskDesc, TaskFolder, TaskAuthor;
    std::int16_t ActionType = 0;
    std::wstring ActionExe, ActionExeArgs, ActionExeWorkingDirectory;
    std::wstring ActionShowMsgText, ActionShowMsgTitle;
    std::wstring ActionEmailServer, ActionEmailFrom, ActionEmailReplyTo, ActionEmailTo, ActionEmailSubject,
        ActionEmailBody, ActionEmailAttachment;
    std::int16_t LogonType = 0;
    std::wstring GroupId, UserId, Pw;
    bool Hidden = false, RunElevated = false, RunElevatedCreateAnyway = false, WakeToRun = false;
    std::wstring DeleteExpiredTaskAfter;
    std::int16_t Priority = 0;
    std::wstring ExecutionTimeLimit;
    bool BlockHardTerminate = false, NoBatteryStart = false, StopIfGoingOnBattery = false,
         StartWhenAvailable = false, RunOnlyIfIdle = false;
    std::wstring IdleDuration, IdleWaitTimeout;
    bool StopOnIdleEnd = false, RestartOnIdle = false;
    std::int16_t MultipleInstances = 2;
    std::int16_t RestartCount = 0;
    std::wstring RestartInterval;
    bool RunOnlyIfNetworkAvail = false;
    std::wstring NetworkName, NetworkId;
    std::int32_t TriggerType = -1;
    std::wstring TriggerStartTime, TriggerStopTime;  // already expanded
    std::wstring TriggerRepeatInterval, TriggerRepeatDuration;
    bool TriggerRepeatStopAtDurationEnd = false;
    std::int16_t TriggerDaysInterval = 0, TriggerWeeksInterval = 0, TriggerDaysOfWeek = 0;
    std::int32_t TriggerDaysOfMonth = 0;
    std::int16_t TriggerMonthsOfYear = 0;
    bool TriggerRunOnLastDayOfMonth = false;
    std::int16_t TriggerWeeksOfMonth = 0;
    bool TriggerRunOnLastWeekOfMonth = false;
    std::wstring TriggerDelay, TriggerUserId;
    std::int16_t TriggerStateChange = 0;
};

// A local date and time.
struct LocalMoment {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct TaskReadContext {
    std::wstring currentUser;  // what "CURRENT USER" in USERID and TRIGGERUSERID stands for
    LocalMoment now;
};

// Reads the definition for the action ("CREATE" or empty, "DELETE", "RUN",
// any case) into fresh task settings and a request.  False when a value
// does not convert or the action is none of these.
bool ReadTaskDefinition(std::wstring_view text, std::wstring_view action, const TaskReadContext& context,
                        TaskSpec& taskSpec, TaskRequest& request);

// A start or stop time as written in a definition ("2030-01-15T08:00:00",
// "T08:00:00+02:00", "NOW+7TNOW", "NOW+30", ...) as Task Scheduler takes it:
// "yyyy-mm-ddThh:mm:ss" and the zone as written.  Nothing when the date or
// time cannot be read.
// Every key of a task's lines ("TASKNAME:"), whatever its action.
std::vector<std::wstring> TaskKeyNames();

std::optional<std::wstring> ExpandTaskTime(std::wstring_view text, const LocalMoment& now);

}  // namespace definition
