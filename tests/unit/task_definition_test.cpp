// The task definition reader: every key with its type and translation, the
// list keys, the delete and run key sets, relative times, and the values
// that make a definition unreadable.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "definition/task_definition.h"

namespace {

using definition::ExpandTaskTime;
using definition::LocalMoment;
using definition::ReadTaskDefinition;
using definition::TaskReadContext;
using definition::TaskRequest;
using definition::TaskSpec;

// 13 December 2026, 10:30:15.
const TaskReadContext kContext{L"  PC\\alice ", LocalMoment{2026, 12, 13, 10, 30, 15}};

// Reads text as a CREATE definition under kContext and returns only the task spec; the request it
// fills is dropped.
TaskSpec ReadCreate(const std::wstring& text) {
    TaskSpec taskSpec;
    TaskRequest request;
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot stand in a function that returns a
    // value. A refused line is still reported, and the spec comes back anyway.
    EXPECT_TRUE(ReadTaskDefinition(text, L"CREATE", kContext, taskSpec, request)) << testing::PrintToString(text);
    return taskSpec;
}

// Pairs one definition line with a predicate on the spec it produces, so each key can be checked
// against a field of its own type.
struct KeyCase {
    const wchar_t* line;
    std::function<bool(const TaskSpec&)> holds;
};

// Each line is read alone into a fresh spec. Values are trimmed and lose one pair of surrounding
// quotes, while inner quotes and colons stay. Constant names are translated in any letter case,
// even inside a task name, which turns "MONDAY" into "2". "current user" in any case becomes the
// context user trimmed of its spaces. A number followed by words keeps the number, and an index
// such as "(0)" after a key name is ignored.
TEST(TaskDefinition, EveryCreateKeyReachesItsField) {
    // Flag lists are OR-ed together. MONDAY is 2 and MONDAY,FRIDAY is 34, so FRIDAY is 32. "sunday
    // , 64" gives 65. DAY_1 with DAY_31 gives 1073741825, which is 1 plus 2 to the 30th. JANUARY
    // with DECEMBER gives 1 plus 2048, and WEEK_2 with WEEK_4 gives 2 plus 8. Booleans accept
    // TRUE, True, true, 1 and -1, and the key spelled DeletExpiredTaskAfter fills the same field
    // as DeleteExpiredTaskAfter.
    const KeyCase cases[] = {
        {L"TaskName: \"My Task\"", [](const TaskSpec& t) { return t.TaskName == L"My Task"; }},
        {L"TaskName:MONDAY", [](const TaskSpec& t) { return t.TaskName == L"2"; }},
        {L"TaskDesc: Keeps \"quotes\"", [](const TaskSpec& t) { return t.TaskDesc == L"Keeps \"quotes\""; }},
        {L"TaskFolder:\"\\Vendor\\Product\"", [](const TaskSpec& t) { return t.TaskFolder == L"\\Vendor\\Product"; }},
        {L"TaskAuthor:Vendor", [](const TaskSpec& t) { return t.TaskAuthor == L"Vendor"; }},
        {L"ActionType:TASK_ACTION_SHOW_MESSAGE", [](const TaskSpec& t) { return t.ActionType == 7; }},
        {L"ActionType:task_action_send_email", [](const TaskSpec& t) { return t.ActionType == 6; }},
        {L"ActionEXE:\"C:\\Tools\\app.exe\"", [](const TaskSpec& t) { return t.ActionExe == L"C:\\Tools\\app.exe"; }},
        {L"ActionEXEArgs:/quiet \"x\"", [](const TaskSpec& t) { return t.ActionExeArgs == L"/quiet \"x\""; }},
        {L"ActionEXEWorkingDirectory:\"C:\\Work\"",
         [](const TaskSpec& t) { return t.ActionExeWorkingDirectory == L"C:\\Work"; }},
        {L"ActionShowMsgText:Hello: there", [](const TaskSpec& t) { return t.ActionShowMsgText == L"Hello: there"; }},
        {L"ActionShowMsgTitle:Title", [](const TaskSpec& t) { return t.ActionShowMsgTitle == L"Title"; }},
        {L"ActionEmailServer:smtp", [](const TaskSpec& t) { return t.ActionEmailServer == L"smtp"; }},
        {L"ActionEmailFrom:a@b", [](const TaskSpec& t) { return t.ActionEmailFrom == L"a@b"; }},
        {L"ActionEmailReplyTo:r@b", [](const TaskSpec& t) { return t.ActionEmailReplyTo == L"r@b"; }},
        {L"ActionEmailTo:c@d", [](const TaskSpec& t) { return t.ActionEmailTo == L"c@d"; }},
        {L"ActionEmailSubject:Sub", [](const TaskSpec& t) { return t.ActionEmailSubject == L"Sub"; }},
        {L"ActionEmailBody:Body", [](const TaskSpec& t) { return t.ActionEmailBody == L"Body"; }},
        {L"ActionEmailAttachment:\"C:\\a.txt\"", [](const TaskSpec& t) { return t.ActionEmailAttachment == L"C:\\a.txt"; }},
        {L"ActionEmailAttachment(0):C:\\b.txt", [](const TaskSpec& t) { return t.ActionEmailAttachment == L"C:\\b.txt"; }},
        {L"LogonType:TASK_LOGON_INTERACTIVE_TOKEN", [](const TaskSpec& t) { return t.LogonType == 3; }},
        {L"LogonType:TASK_LOGON_SERVICE_ACCOUNT", [](const TaskSpec& t) { return t.LogonType == 5; }},
        {L"GroupId:\"Users\"", [](const TaskSpec& t) { return t.GroupId == L"Users"; }},
        {L"UserId:\"SYSTEM\"", [](const TaskSpec& t) { return t.UserId == L"SYSTEM"; }},
        {L"UserId:current user", [](const TaskSpec& t) { return t.UserId == L"PC\\alice"; }},
        {L"PW:se\"cret", [](const TaskSpec& t) { return t.Pw == L"se\"cret"; }},
        {L"Hidden:TRUE", [](const TaskSpec& t) { return t.Hidden; }},
        {L"RunElevated:1", [](const TaskSpec& t) { return t.RunElevated; }},
        {L"RunElevated:TASK_RUNLEVEL_HIGHEST", [](const TaskSpec& t) { return t.RunElevated; }},
        {L"RunElevatedCreateAnyway:true", [](const TaskSpec& t) { return t.RunElevatedCreateAnyway; }},
        {L"WakeToRun:-1", [](const TaskSpec& t) { return t.WakeToRun; }},
        {L"DeleteExpiredTaskAfter:PT30M", [](const TaskSpec& t) { return t.DeleteExpiredTaskAfter == L"PT30M"; }},
        {L"DeletExpiredTaskAfter:PT1H", [](const TaskSpec& t) { return t.DeleteExpiredTaskAfter == L"PT1H"; }},
        {L"Priority:THREAD_PRIORITY_NORMAL", [](const TaskSpec& t) { return t.Priority == 5; }},
        {L"ExecutionTimeLimit:PT5M", [](const TaskSpec& t) { return t.ExecutionTimeLimit == L"PT5M"; }},
        {L"BlockHardTerminate:True", [](const TaskSpec& t) { return t.BlockHardTerminate; }},
        {L"NoBatteryStart:False", [](const TaskSpec& t) { return !t.NoBatteryStart; }},
        {L"StopIfGoingOnBattery:1", [](const TaskSpec& t) { return t.StopIfGoingOnBattery; }},
        {L"StartWhenAvailable:1", [](const TaskSpec& t) { return t.StartWhenAvailable; }},
        {L"RunOnlyIfIdle:1", [](const TaskSpec& t) { return t.RunOnlyIfIdle; }},
        {L"IdleDuration:PT10M", [](const TaskSpec& t) { return t.IdleDuration == L"PT10M"; }},
        {L"IdleWaitTimeout:PT1H", [](const TaskSpec& t) { return t.IdleWaitTimeout == L"PT1H"; }},
        {L"StopOnIdleEnd:1", [](const TaskSpec& t) { return t.StopOnIdleEnd; }},
        {L"RestartOnIdle:1", [](const TaskSpec& t) { return t.RestartOnIdle; }},
        {L"MultipleInstances:0", [](const TaskSpec& t) { return t.MultipleInstances == 0; }},
        {L"RestartCount:3 times", [](const TaskSpec& t) { return t.RestartCount == 3; }},
        {L"RestartInterval:PT15M", [](const TaskSpec& t) { return t.RestartInterval == L"PT15M"; }},
        {L"RunOnlyIfNetworkAvail:1", [](const TaskSpec& t) { return t.RunOnlyIfNetworkAvail; }},
        {L"NetworkName:Office", [](const TaskSpec& t) { return t.NetworkName == L"Office"; }},
        {L"NetworkId:{1234}", [](const TaskSpec& t) { return t.NetworkId == L"{1234}"; }},
        {L"TriggerType:TASK_TRIGGER_LOGON", [](const TaskSpec& t) { return t.TriggerType == 9; }},
        {L"TriggerType:TASK_TRIGGER_SESSION_STATE_CHANGE", [](const TaskSpec& t) { return t.TriggerType == 11; }},
        {L"TriggerStartTime:2030-01-15T08:00:00",
         [](const TaskSpec& t) { return t.TriggerStartTime == L"2030-01-15T08:00:00"; }},
        {L"TriggerStopTime:NOW+7TNOW", [](const TaskSpec& t) { return t.TriggerStopTime == L"2026-12-20T10:30:15"; }},
        {L"TriggerRepeatInterval:PT1H", [](const TaskSpec& t) { return t.TriggerRepeatInterval == L"PT1H"; }},
        {L"TriggerRepeatDuration:P1D", [](const TaskSpec& t) { return t.TriggerRepeatDuration == L"P1D"; }},
        {L"TriggerRepeatStopAtDurationEnd:1", [](const TaskSpec& t) { return t.TriggerRepeatStopAtDurationEnd; }},
        {L"TriggerDaysInterval:2", [](const TaskSpec& t) { return t.TriggerDaysInterval == 2; }},
        {L"TriggerWeeksInterval:3", [](const TaskSpec& t) { return t.TriggerWeeksInterval == 3; }},
        {L"TriggerDaysOfWeek:MONDAY,FRIDAY", [](const TaskSpec& t) { return t.TriggerDaysOfWeek == 34; }},
        {L"TriggerDaysOfWeek:MONDAY", [](const TaskSpec& t) { return t.TriggerDaysOfWeek == 2; }},
        {L"TriggerDaysOfWeek: sunday , 64", [](const TaskSpec& t) { return t.TriggerDaysOfWeek == 65; }},
        {L"TriggerDaysOfMonth:DAY_1,DAY_31", [](const TaskSpec& t) { return t.TriggerDaysOfMonth == 1073741825; }},
        {L"TriggerMonthsOfYear:JANUARY,DECEMBER", [](const TaskSpec& t) { return t.TriggerMonthsOfYear == 2049; }},
        {L"TriggerRunOnLastDayOfMonth:1", [](const TaskSpec& t) { return t.TriggerRunOnLastDayOfMonth; }},
        {L"TriggerWeeksOfMonth:WEEK_2,WEEK_4", [](const TaskSpec& t) { return t.TriggerWeeksOfMonth == 10; }},
        {L"TriggerRunOnLastWeekOfMonth:1", [](const TaskSpec& t) { return t.TriggerRunOnLastWeekOfMonth; }},
        {L"TriggerDelay:PT0M20S", [](const TaskSpec& t) { return t.TriggerDelay == L"PT0M20S"; }},
        {L"TriggerUserId:Current User", [](const TaskSpec& t) { return t.TriggerUserId == L"PC\\alice"; }},
        {L"TriggerStateChange:TASK_SESSION_UNLOCK", [](const TaskSpec& t) { return t.TriggerStateChange == 8; }},
    };
    // The line is printed on failure, since a predicate alone cannot say which key went wrong.
    for (const KeyCase& c : cases) EXPECT_TRUE(c.holds(ReadCreate(c.line))) << testing::PrintToString(c.line);
}

// An empty definition is readable and leaves the defaults in place: MultipleInstances 2,
// TriggerType -1 and Priority 0.
TEST(TaskDefinition, DefaultsLaterLinesAndLinesThatAreNotKeys) {
    const TaskSpec defaults = ReadCreate(L"");
    EXPECT_EQ(defaults.MultipleInstances, 2);
    EXPECT_EQ(defaults.TriggerType, -1);
    EXPECT_EQ(defaults.Priority, 0);
    // Spaces around key and value are trimmed, and a later line for the same key replaces an
    // earlier one. An empty value clears the field, and lines with no colon or an unknown key are
    // skipped without failing. The final line needs no line end.
    const TaskSpec t = ReadCreate(L"  TaskName : First \r\nno separator\r\nTaskDesc:\r\nUnknownKey:x\r\n"
                                  L"TaskName:Second\r\nTaskAuthor:Last line without end");
    EXPECT_EQ(t.TaskName, L"Second");
    EXPECT_EQ(t.TaskDesc, L"");
    EXPECT_EQ(t.TaskAuthor, L"Last line without end");
    // A fresh read forgets the last one.
    EXPECT_EQ(ReadCreate(L"TaskDesc:x").TaskName, L"");
}

// The action name matches in any letter case. A DELETE read fills only the request and leaves the
// spec empty. NoStop set to "maybe" stays false without making the definition unreadable, and
// Hidden is simply not a delete key here.
TEST(TaskDefinition, DeleteAndRunReadTheirOwnKeys) {
    TaskSpec taskSpec;
    TaskRequest r;
    ASSERT_TRUE(ReadTaskDefinition(L"TaskName:\"Old\"\r\nTaskFolder:\\Vendor\r\nNoStop:maybe\r\nHidden:yes", L"delete",
                                   kContext, taskSpec, r));
    EXPECT_EQ(r.TaskName, L"Old");
    EXPECT_EQ(r.TaskFolder, L"\\Vendor");
    EXPECT_FALSE(r.NoStop);
    EXPECT_EQ(taskSpec.TaskName, L"");
    // The folder goes back to the root "\" although the previous read left "\Vendor", so each read
    // starts the request afresh.
    ASSERT_TRUE(ReadTaskDefinition(L"TaskName:Old", L"DELETE", kContext, taskSpec, r));
    EXPECT_EQ(r.TaskFolder, L"\\");
    ASSERT_TRUE(ReadTaskDefinition(L"NoStop:TRUE", L"DELETE", kContext, taskSpec, r));
    EXPECT_TRUE(r.NoStop);

    // RUN reads its own keys. The two run flags OR together to 3, and SessionId keeps the negative
    // -1.
    ASSERT_TRUE(ReadTaskDefinition(L"TaskName:Job\r\nExeParams:-x\r\nSessionId:-1\r\n"
                                   L"ExtraFlags:TASK_RUN_AS_SELF,TASK_RUN_IGNORE_CONSTRAINTS\r\nUserAcct:bob",
                                   L"RUN", kContext, taskSpec, r));
    EXPECT_EQ(r.TaskName, L"Job");
    EXPECT_EQ(r.ExeParams, L"-x");
    EXPECT_EQ(r.SessionId, -1);
    EXPECT_EQ(r.ExtraFlags, 3);
    EXPECT_EQ(r.UserAcct, L"bob");
    ASSERT_TRUE(ReadTaskDefinition(L"TaskName:MONDAY", L"RUN", kContext, taskSpec, r));
    EXPECT_EQ(r.TaskName, L"MONDAY") << "a run definition knows only the run-flag names";
    // With no SessionId line, the run request holds -99.
    ASSERT_TRUE(ReadTaskDefinition(L"", L"RUN", kContext, taskSpec, r));
    EXPECT_EQ(r.SessionId, -99);
}

// Each text makes the read fail: booleans that are neither true nor false, a priority of 70000, a
// trigger type too long to hold, a 30 February, a start time that is neither a date nor a relative
// form, an hour of 25, a RUN session id of 40000, and the action START.
TEST(TaskDefinition, UnreadableDefinitions) {
    const struct {
        const wchar_t* text;
        const wchar_t* action;
    } cases[] = {
        {L"Hidden:yes", L"CREATE"},
        {L"RunElevated:maybe", L"CREATE"},
        {L"Priority:70000", L"CREATE"},
        {L"TriggerType:99999999999", L"CREATE"},
        {L"TriggerStartTime:2030-02-30T08:00:00", L"CREATE"},
        {L"TriggerStartTime:tomorrow", L"CREATE"},
        {L"TriggerStopTime:T25:00:00", L"CREATE"},
        {L"SessionId:40000", L"RUN"},
        {L"TaskName:x", L"START"},
    };
    for (const auto& c : cases) {
        TaskSpec taskSpec;
        TaskRequest r;
        EXPECT_FALSE(ReadTaskDefinition(c.text, c.action, kContext, taskSpec, r)) << testing::PrintToString(c.text);
    }
}

// Worked from 10:30:15 on 13 December 2026. "NOW+7TNOW" adds seven days and keeps the current
// time. A bare "+30" adds minutes, giving 11:00:15. "NOW+20T9:05" adds 20 days, crossing into 2
// January 2027, and pads the time to 09:05:00. A complete date-time passes unchanged.
TEST(TaskDefinition, RelativeTimes) {
    const LocalMoment now{2026, 12, 13, 10, 30, 15};
    const struct {
        const wchar_t* text;
        const wchar_t* expanded;
    } cases[] = {
        {L"2030-01-15T08:00:00", L"2030-01-15T08:00:00"},
        {L"NOW+7TNOW", L"2026-12-20T10:30:15"},
        {L"T08:00:00", L"2026-12-14T08:00:00"},          // already past today: tomorrow
        {L"T18:00:00", L"2026-12-13T18:00:00"},          // still ahead today
        {L"T18:00:00+02:00", L"2026-12-14T18:00:00+02:00"},  // a zone always means tomorrow
        {L"NOWT08:00:00-05:00", L"2026-12-14T08:00:00-05:00"},
        {L"NOW+30", L"2026-12-13T11:00:15"},
        {L"NOW", L"2026-12-13T10:30:15"},  // no date part: today
        {L"", L"2026-12-13T10:30:15"},
        {L"NOW+20T9:05", L"2027-01-02T09:05:00"},
        {L"2027-02-28T23:59:59", L"2027-02-28T23:59:59"},
    };
    for (const auto& c : cases) {
        const auto result = ExpandTaskTime(c.text, now);
        // ASSERT ends the test before a missing result would be dereferenced.
        ASSERT_TRUE(result.has_value()) << testing::PrintToString(c.text);
        EXPECT_EQ(*result, c.expanded) << testing::PrintToString(c.text);
    }
    // Minutes past midnight land on the next day, not earlier today; minutes
    // back before it on the day before.
    EXPECT_EQ(ExpandTaskTime(L"NOW+30", LocalMoment{2026, 12, 31, 23, 50, 0}), L"2027-01-01T00:20:00");
    // A negative offset subtracts minutes: five minutes back from 00:02 on New Year's Day is 23:57
    // on 31 December 2026.
    EXPECT_EQ(ExpandTaskTime(L"NOW+-5", LocalMoment{2027, 1, 1, 0, 2, 0}), L"2026-12-31T23:57:00");
}

// Offsets too large for any writable year, whether in minutes or in days and in either direction,
// make ExpandTaskTime return no value.
TEST(TaskDefinition, RelativeTimesBeyondTheYearsADateCanNameAreRefused) {
    const LocalMoment now{2026, 12, 13, 10, 30, 15};
    for (const wchar_t* text : {L"NOW+999999999999999999", L"NOW+3000000T08:00", L"NOW+-999999999T08:00",
                                L"NOW+-2000000000", L"NOW+99999999999TNOW"})
        EXPECT_FALSE(ExpandTaskTime(text, now).has_value()) << testing::PrintToString(std::wstring(text));
}

}  // namespace
