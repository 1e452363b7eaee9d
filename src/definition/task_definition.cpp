/*
 * Reads a task definition into task settings or a task request. The text is split into CR LF lines
 * of key, colon and value, and each value is translated: Task Scheduler names become numbers, and
 * comma lists are OR-ed into one bit mask. The action picks which key table is used, and the
 * table's store function writes the value through a Reader that carries the caller's context and
 * both outputs. Start and stop times go through ExpandTaskTime, which resolves NOW forms against
 * the caller's moment using day counts from a civil-date conversion.
 */
#include "definition/task_definition.h"

#include <algorithm>
#include <limits>
#include <functional>
#include <span>
#include <vector>

#include "base/text.h"

namespace definition {

namespace {

// The published Task Scheduler names a definition may use for numbers.
struct SymbolicName {
    const wchar_t* name;
    std::int64_t value;
};

// Matched by exact uppercase name. Several names share a value, for example TASK_LOGON_PASSWORD
// and TASK_RUNLEVEL_HIGHEST are both 1. Day, month and week names are single bits, so CombineList
// can OR them.
constexpr SymbolicName kTaskNames[] = {
    {L"TASK_LOGON_NONE", 0}, {L"TASK_LOGON_PASSWORD", 1}, {L"TASK_LOGON_S4U", 2},
    {L"TASK_LOGON_INTERACTIVE_TOKEN", 3}, {L"TASK_LOGON_GROUP", 4}, {L"TASK_LOGON_SERVICE_ACCOUNT", 5},
    {L"TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD", 6}, {L"TASK_RUNLEVEL_HIGHEST", 1}, {L"TASK_ACTION_EXEC", 0},
    {L"TASK_ACTION_COM_HANDLER", 5}, {L"TASK_ACTION_SEND_EMAIL", 6}, {L"TASK_ACTION_SHOW_MESSAGE", 7},
    {L"TASK_TRIGGER_EVENT", 0}, {L"TASK_TRIGGER_TIME", 1}, {L"TASK_TRIGGER_DAILY", 2}, {L"TASK_TRIGGER_WEEKLY", 3},
    {L"TASK_TRIGGER_MONTHLY", 4}, {L"TASK_TRIGGER_MONTHLYDOW", 5}, {L"TASK_TRIGGER_IDLE", 6},
    {L"TASK_TRIGGER_REGISTRATION", 7}, {L"TASK_TRIGGER_BOOT", 8}, {L"TASK_TRIGGER_LOGON", 9},
    {L"TASK_TRIGGER_SESSION_STATE_CHANGE", 11}, {L"TASK_CONSOLE_CONNECT", 1}, {L"TASK_CONSOLE_DISCONNECT", 2},
    {L"TASK_REMOTE_CONNECT", 3}, {L"TASK_REMOTE_DISCONNECT", 4}, {L"TASK_SESSION_LOCK", 7},
    {L"TASK_SESSION_UNLOCK", 8}, {L"TASK_COMPATIBILITY_V1", 1}, {L"TASK_COMPATIBILITY_V2", 2},
    {L"TASK_CREATE_OR_UPDATE", 6}, {L"THREAD_PRIORITY_BELOW_NORMAL", 7}, {L"THREAD_PRIORITY_NORMAL", 5},
    {L"THREAD_PRIORITY_UPPERNORMAL", 4}, {L"SUNDAY", 1}, {L"MONDAY", 2}, {L"TUESDAY", 4}, {L"WEDNESDAY", 8},
    {L"THURSDAY", 16}, {L"FRIDAY", 32}, {L"SATURDAY", 64}, {L"JANUARY", 1}, {L"FEBRUARY", 2}, {L"MARCH", 4},
    {L"APRIL", 8}, {L"MAY", 16}, {L"JUNE", 32}, {L"JULY", 64}, {L"AUGUST", 128}, {L"SEPTEMBER", 256},
    {L"OCTOBER", 512}, {L"NOVEMBER", 1024}, {L"DECEMBER", 2048}, {L"WEEK_1", 1}, {L"WEEK_2", 2}, {L"WEEK_3", 4},
    {L"WEEK_4", 8},
};

// Used instead of kTaskNames, not as well, when the action is RUN.
constexpr SymbolicName kRunNames[] = {
    {L"TASK_RUN_NO_FLAGS", 0}, {L"TASK_RUN_AS_SELF", 1}, {L"TASK_RUN_IGNORE_CONSTRAINTS", 2},
    {L"TASK_RUN_USE_SESSION_ID", 4}, {L"TASK_RUN_USER_SID", 8},
};

// Selects both the key table and the name table a value is read with.
enum class KeySet { Create, Delete, Run };

// Returns the number of a known name as text, or else the trimmed element in its original case.
// This lets a number or plain text pass through untouched.
std::wstring Translate(std::wstring_view element, KeySet set) {
    const std::wstring trimmed = base::TrimmedCopy(element);
    const std::wstring upper = base::UpperCase(trimmed);
    if (set == KeySet::Run) {
        for (const SymbolicName& n : kRunNames)
            if (upper == n.name) return std::to_wstring(n.value);
        return trimmed;
    }
    for (const SymbolicName& n : kTaskNames)
        if (upper == n.name) return std::to_wstring(n.value);
    // DAY_1 ... DAY_31: the bit of that day of the month.
    if (upper.starts_with(L"DAY_")) {
        const auto day = base::ParseInteger(std::wstring_view(upper).substr(4));
        // DAY_3 gives 1 << 2, that is "4". A day outside 1 to 31, or any space in the element,
        // leaves the text as it is.
        if (day && *day >= 1 && *day <= 31 && upper.find(L' ') == std::wstring::npos)
            return std::to_wstring(std::int64_t{1} << (*day - 1));
    }
    return trimmed;
}

// The number the value starts with (a sign allowed); 0 when it starts with
// none.  Nothing when it is too long to be any number.
std::optional<std::int64_t> LeadingNumber(std::wstring_view text) {
    // "12abc" gives 12, and "abc" or a lone "-" gives 0. Only the leading sign and digits reach
    // ParseInteger.
    text = base::Trim(text);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == L'-' || text[end] == L'+')) ++end;
    const std::size_t digits = end;
    while (end < text.size() && text[end] >= L'0' && text[end] <= L'9') ++end;
    if (end == digits) return 0;
    // Up to 18 digits always fits in a signed 64-bit value, whose largest has 19 digits. This
    // keeps ParseInteger from overflowing.
    if (end - digits > 18) return std::nullopt;
    return base::ParseInteger(text.substr(0, end));
}

template <typename Int>
bool StoreNumber(std::wstring_view value, Int& field) {
    const auto n = LeadingNumber(value);
    // Rejects values outside the field's own type, for example 40000 for an int16_t field. On
    // failure the field keeps its previous value.
    if (!n || *n < std::numeric_limits<Int>::min() || *n > std::numeric_limits<Int>::max()) return false;
    field = static_cast<Int>(*n);
    return true;
}

// Takes TRUE or FALSE in any case, or else any integer, where nonzero means true. Anything else
// fails and leaves the field unchanged.
bool StoreFlag(std::wstring_view value, bool& field) {
    const std::wstring upper = base::UpperCase(base::Trim(value));
    if (upper == L"TRUE" || upper == L"FALSE") {
        field = upper == L"TRUE";
        return true;
    }
    const auto n = base::ParseInteger(upper);
    if (!n) return false;
    field = *n != 0;
    return true;
}

// A list of names or numbers, combined bit by bit.
std::wstring CombineList(std::wstring_view value, KeySet set) {
    // Each comma-separated piece is translated on its own. An empty piece, as in "MONDAY,,FRIDAY",
    // translates to empty text.
    std::vector<std::wstring> elements;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(L',', start);
        elements.push_back(Translate(value.substr(start, comma == std::wstring_view::npos ? comma : comma - start), set));
        if (comma == std::wstring_view::npos) break;
        start = comma + 1;
    }
    // A single element is returned as translated text, not forced to a number, so the store
    // function still sees and can reject a non-number.
    if (elements.size() == 1) return elements.front();
    std::int64_t bits = 0;
    // "MONDAY, FRIDAY" gives 2 | 32 = 34. A piece with no leading number adds 0.
    for (const std::wstring& e : elements) bits |= LeadingNumber(e).value_or(0);
    return std::to_wstring(bits);
}

// Holds references only, so it must not outlive the context and the two outputs passed to
// ReadTaskDefinition.
struct Reader {
    const TaskReadContext& context;
    TaskSpec& taskSpec;
    TaskRequest& request;
    KeySet set;

    // "current user" in any case becomes the trimmed context account. Any other value is kept as
    // given.
    std::wstring User(const std::wstring& value) const {
        return base::EqualsNoCase(value, L"CURRENT USER") ? base::TrimmedCopy(context.currentUser) : value;
    }

    // A time that ExpandTaskTime cannot read fails the key and leaves the field unchanged.
    bool Time(const std::wstring& value, std::wstring& field) const {
        const auto expanded = ExpandTaskTime(value, context.now);
        if (!expanded) return false;
        field = *expanded;
        return true;
    }
};

// A key of one action's lines: false from store when the value does not
// convert.
struct TaskKey {
    const wchar_t* key;
    // A plain function pointer, so the capture-free lambdas in the tables below convert to it and
    // the tables can be constexpr.
    bool (*store)(Reader& r, const std::wstring& value);
};

// The pointer-to-member template argument lets one function body serve every text field of
// TaskSpec.
template <std::wstring TaskSpec::*field>
bool Text(Reader& r, const std::wstring& v) {
    r.taskSpec.*field = v;
    return true;
}
template <bool TaskSpec::*field>
bool Flag(Reader& r, const std::wstring& v) {
    return StoreFlag(v, r.taskSpec.*field);
}
// With auto, the field's type (int16_t or int32_t) fixes the range StoreNumber checks against.
template <auto TaskSpec::*field>
bool Number(Reader& r, const std::wstring& v) {
    return StoreNumber(v, r.taskSpec.*field);
}

using T = TaskSpec;
// Searched in order with the first match winning. ACTIONEMAILATTACHMENT(0) and both
// DELETE...EXPIREDTASKAFTER spellings write the same field as their plain keys.
constexpr TaskKey kCreateKeys[] = {
    {L"TASKNAME", Text<&T::TaskName>}, {L"TASKDESC", Text<&T::TaskDesc>}, {L"TASKFOLDER", Text<&T::TaskFolder>},
    {L"TASKAUTHOR", Text<&T::TaskAuthor>}, {L"ACTIONEXE", Text<&T::ActionExe>},
    {L"ACTIONEXEARGS", Text<&T::ActionExeArgs>}, {L"ACTIONEXEWORKINGDIRECTORY", Text<&T::ActionExeWorkingDirectory>},
    {L"ACTIONSHOWMSGTEXT", Text<&T::ActionShowMsgText>}, {L"ACTIONSHOWMSGTITLE", Text<&T::ActionShowMsgTitle>},
    {L"ACTIONEMAILSERVER", Text<&T::ActionEmailServer>}, {L"ACTIONEMAILFROM", Text<&T::ActionEmailFrom>},
    {L"ACTIONEMAILREPLYTO", Text<&T::ActionEmailReplyTo>}, {L"ACTIONEMAILTO", Text<&T::ActionEmailTo>},
    {L"ACTIONEMAILSUBJECT", Text<&T::ActionEmailSubject>}, {L"ACTIONEMAILBODY", Text<&T::ActionEmailBody>},
    {L"ACTIONEMAILATTACHMENT", Text<&T::ActionEmailAttachment>},
    {L"ACTIONEMAILATTACHMENT(0)", Text<&T::ActionEmailAttachment>}, {L"GROUPID", Text<&T::GroupId>},
    {L"PW", Text<&T::Pw>}, {L"DELETEEXPIREDTASKAFTER", Text<&T::DeleteExpiredTaskAfter>},
    {L"DELETEXPIREDTASKAFTER", Text<&T::DeleteExpiredTaskAfter>},
    {L"EXECUTIONTIMELIMIT", Text<&T::ExecutionTimeLimit>}, {L"IDLEDURATION", Text<&T::IdleDuration>},
    {L"IDLEWAITTIMEOUT", Text<&T::IdleWaitTimeout>}, {L"RESTARTINTERVAL", Text<&T::RestartInterval>},
    {L"NETWORKNAME", Text<&T::NetworkName>}, {L"NETWORKID", Text<&T::NetworkId>},
    {L"TRIGGERREPEATINTERVAL", Text<&T::TriggerRepeatInterval>},
    {L"TRIGGERREPEATDURATION", Text<&T::TriggerRepeatDuration>}, {L"TRIGGERDELAY", Text<&T::TriggerDelay>},
    {L"HIDDEN", Flag<&T::Hidden>}, {L"RUNELEVATED", Flag<&T::RunElevated>},
    {L"RUNELEVATEDCREATEANYWAY", Flag<&T::RunElevatedCreateAnyway>}, {L"WAKETORUN", Flag<&T::WakeToRun>},
    {L"BLOCKHARDTERMINATE", Flag<&T::BlockHardTerminate>}, {L"NOBATTERYSTART", Flag<&T::NoBatteryStart>},
    {L"STOPIFGOINGONBATTERY", Flag<&T::StopIfGoingOnBattery>},
    {L"STARTWHENAVAILABLE", Flag<&T::StartWhenAvailable>}, {L"RUNONLYIFIDLE", Flag<&T::RunOnlyIfIdle>},
    {L"STOPONIDLEEND", Flag<&T::StopOnIdleEnd>}, {L"RESTARTONIDLE", Flag<&T::RestartOnIdle>},
    {L"RUNONLYIFNETWORKAVAIL", Flag<&T::RunOnlyIfNetworkAvail>},
    {L"TRIGGERREPEATSTOPATDURATIONEND", Flag<&T::TriggerRepeatStopAtDurationEnd>},
    {L"TRIGGERRUNONLASTDAYOFMONTH", Flag<&T::TriggerRunOnLastDayOfMonth>},
    {L"TRIGGERRUNONLASTWEEKOFMONTH", Flag<&T::TriggerRunOnLastWeekOfMonth>},
    {L"ACTIONTYPE", Number<&T::ActionType>}, {L"LOGONTYPE", Number<&T::LogonType>},
    {L"PRIORITY", Number<&T::Priority>}, {L"MULTIPLEINSTANCES", Number<&T::MultipleInstances>},
    {L"RESTARTCOUNT", Number<&T::RestartCount>}, {L"TRIGGERDAYSINTERVAL", Number<&T::TriggerDaysInterval>},
    {L"TRIGGERWEEKSINTERVAL", Number<&T::TriggerWeeksInterval>},
    {L"TRIGGERDAYSOFWEEK", Number<&T::TriggerDaysOfWeek>},
    {L"TRIGGERMONTHSOFYEAR", Number<&T::TriggerMonthsOfYear>},
    {L"TRIGGERWEEKSOFMONTH", Number<&T::TriggerWeeksOfMonth>},
    {L"TRIGGERSTATECHANGE", Number<&T::TriggerStateChange>},
    {L"USERID", [](Reader& r, const std::wstring& v) { r.taskSpec.UserId = r.User(v); return true; }},
    {L"TRIGGERUSERID", [](Reader& r, const std::wstring& v) { r.taskSpec.TriggerUserId = r.User(v); return true; }},
    {L"TRIGGERTYPE", Number<&T::TriggerType>},
    {L"TRIGGERDAYSOFMONTH", Number<&T::TriggerDaysOfMonth>},
    {L"TRIGGERSTARTTIME", [](Reader& r, const std::wstring& v) { return r.Time(v, r.taskSpec.TriggerStartTime); }},
    {L"TRIGGERSTOPTIME", [](Reader& r, const std::wstring& v) { return r.Time(v, r.taskSpec.TriggerStopTime); }},
};

// Any key outside these three, including every create key, is passed over when deleting.
constexpr TaskKey kDeleteKeys[] = {
    {L"TASKNAME", [](Reader& r, const std::wstring& v) { r.request.TaskName = v; return true; }},
    {L"TASKFOLDER", [](Reader& r, const std::wstring& v) { r.request.TaskFolder = v; return true; }},
    // A value that is no flag leaves it off.
    {L"NOSTOP", [](Reader& r, const std::wstring& v) { StoreFlag(v, r.request.NoStop); return true; }},
};

// SESSIONID and EXTRAFLAGS are range-checked against the request's own field types.
constexpr TaskKey kRunKeys[] = {
    {L"TASKNAME", [](Reader& r, const std::wstring& v) { r.request.TaskName = v; return true; }},
    {L"TASKFOLDER", [](Reader& r, const std::wstring& v) { r.request.TaskFolder = v; return true; }},
    {L"EXEPARAMS", [](Reader& r, const std::wstring& v) { r.request.ExeParams = v; return true; }},
    {L"SESSIONID", [](Reader& r, const std::wstring& v) { return StoreNumber(v, r.request.SessionId); }},
    {L"EXTRAFLAGS", [](Reader& r, const std::wstring& v) { return StoreNumber(v, r.request.ExtraFlags); }},
    {L"USERACCT", [](Reader& r, const std::wstring& v) { r.request.UserAcct = v; return true; }},
};

// False when the value does not convert; unknown keys are passed over.
bool Store(Reader& r, const std::wstring& key, std::wstring_view raw) {
    // These keys may hold comma lists. EXTRAFLAGS counts as one only for RUN, where its names come
    // from kRunNames. The trigger keys are listed for every action but are stored only by the
    // create table.
    const bool isList = key == L"TRIGGERDAYSOFWEEK" || key == L"TRIGGERDAYSOFMONTH" ||
                        key == L"TRIGGERMONTHSOFYEAR" || key == L"TRIGGERWEEKSOFMONTH" ||
                        (r.set == KeySet::Run && key == L"EXTRAFLAGS");
    // Translation runs before the key is looked up, so it applies to every key's value, text keys
    // included.
    const std::wstring v = isList ? CombineList(raw, r.set) : Translate(raw, r.set);
    const std::span<const TaskKey> keys = r.set == KeySet::Delete ? std::span<const TaskKey>(kDeleteKeys)
                                          : r.set == KeySet::Run  ? std::span<const TaskKey>(kRunKeys)
                                                                  : std::span<const TaskKey>(kCreateKeys);
    for (const TaskKey& k : keys)
        if (key == k.key) return k.store(r, v);
    // An unknown key does not fail the read.
    return true;
}

// For these keys every double quote is removed, not only the outer pair.
bool StripsQuotes(const std::wstring& key) {
    for (const wchar_t* k : {L"TASKNAME", L"TASKFOLDER", L"ACTIONEXE", L"ACTIONEXEWORKINGDIRECTORY",
                             L"ACTIONEMAILATTACHMENT", L"GROUPID", L"USERID"})
        if (key == k) return true;
    return false;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Shifts the year so it starts in March, which makes the leap day the last day of a year. Days
    // are then counted inside 400-year eras of 146097 days. For 1970-01-01: era 4, year of era
    // 369, day of year 306, day of era 135080, and 4 × 146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // The inverse of DaysFromCivil. The 719468 offset moves day 0 back to 0000-03-01, and the era
    // and year of era are recovered before the March-based month is turned back into a calendar
    // month and year.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Zero-pads only below 10. Callers pass values from 0 to 59 or month and day numbers.
std::wstring Two(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

std::wstring DateText(std::int64_t days) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    return std::to_wstring(y) + L"-" + Two(m) + L"-" + Two(d);
}

// Expects 0 to 86399 seconds. For example, 29100 gives "08:05:00".
std::wstring TimeText(int seconds) {
    return Two(seconds / 3600) + L":" + Two(seconds / 60 % 60) + L":" + Two(seconds % 60);
}

// Numbers separated by one of the separators, e.g. "2030-01-15" or "8:05".
std::optional<std::vector<int>> Fields(std::wstring_view text, std::wstring_view separators, std::size_t minCount,
                                       std::size_t maxCount) {
    // Splits at any of the separators. "2030-01-15" gives {2030, 1, 15}, and each field must parse
    // to 0 through 9999.
    std::vector<int> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find_first_of(separators, start);
        const auto n = base::ParseInteger(text.substr(start, end == std::wstring_view::npos ? end : end - start));
        if (!n || *n < 0 || *n > 9999) return std::nullopt;
        fields.push_back(static_cast<int>(*n));
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    if (fields.size() < minCount || fields.size() > maxCount) return std::nullopt;
    return fields;
}

std::optional<std::int64_t> ParseDate(std::wstring_view text) {
    const auto f = Fields(text, L"-/", 3, 3);
    if (!f) return std::nullopt;
    const int y = (*f)[0], m = (*f)[1], d = (*f)[2];
    // The 9999 field limit caps the year, and here the lower bound 1601 is enforced.
    if (y < 1601 || m < 1 || m > 12 || d < 1) return std::nullopt;
    const std::int64_t days = DaysFromCivil(y, m, d);
    int cy = 0, cm = 0, cd = 0;
    CivilFromDays(days, cy, cm, cd);
    // An overflowing day maps into a later month. For example, 2023-02-29 converts to the day
    // numbered as 2023-03-01, and the round trip shows month 3.
    if (cm != m) return std::nullopt;  // the 31st of a 30-day month, the 29th of February in a common year
    return days;
}

std::optional<int> ParseTime(std::wstring_view text) {
    const auto f = Fields(text, L":", 2, 3);
    if (!f) return std::nullopt;
    // "8:05" has no seconds field, so seconds are 0 and the result is 29100.
    const int h = (*f)[0], m = (*f)[1], s = f->size() > 2 ? (*f)[2] : 0;
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// "NOW+n": the leading number after it.  Nothing when it reaches beyond
// any year a task can name (so that the arithmetic cannot overflow).
std::optional<std::int64_t> NowOffset(std::wstring_view text) {
    constexpr std::int64_t kFarthest = 10'000'000'000;  // minutes: some 19,000 years
    const std::size_t at = base::FindNoCase(text, L"NOW+");
    // Callers only pass text they have checked contains NOW+. "NOW+" with no number gives 0, and
    // "NOW+-20" gives −20.
    const std::int64_t n = LeadingNumber(text.substr(at + 4)).value_or(0);
    if (n > kFarthest || n < -kFarthest) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::wstring> ExpandTaskTime(std::wstring_view text, const LocalMoment& now) {
    // Time offsets are counted in minutes and date offsets in days, both from the caller's moment,
    // never the system clock.
    const std::int64_t today = DaysFromCivil(now.year, now.month, now.day);
    const int nowSeconds = now.hour * 3600 + now.minute * 60 + now.second;
    std::wstring date, time;
    // The split is at the first uppercase T, so "NOW+7TNOW" gives date "NOW+7" and time "NOW".
    // Without a T the date is today.
    const std::size_t t = text.find(L'T');
    if (t != std::wstring_view::npos) {
        date = base::TrimmedCopy(text.substr(0, t));
        time = base::TrimmedCopy(text.substr(t + 1));
    } else {
        date = DateText(today);
        time = base::TrimmedCopy(text);
    }
    // Minutes past midnight carry over into the next day, minutes back
    // before it into the day before.
    std::int64_t carriedDays = 0;
    if (base::ContainsNoCase(time, L"NOW+")) {
        const auto minutes = NowOffset(time);
        if (!minutes) return std::nullopt;
        const std::int64_t total = nowSeconds + *minutes * 60;
        // This is floor division. At 23:50:00, NOW+30 makes total 87600, so one day is carried and
        // the time is 00:10:00. At 00:10:00, NOW+-20 makes total −600, so −1 day is carried and
        // the time is 23:50:00.
        carriedDays = total / 86400 - (total % 86400 < 0 ? 1 : 0);
        time = TimeText(static_cast<int>(total - carriedDays * 86400));
    } else if (time.empty() || base::EqualsNoCase(time, L"NOW")) {
        time = TimeText(nowSeconds);
    }
    std::wstring zone;
    // A + or − and everything after it becomes the zone as written, so "08:00:00+02:00" leaves
    // time "08:00:00". An expanded NOW+ time holds no sign by this point.
    for (const wchar_t sign : {L'+', L'-'}) {
        const std::size_t at = time.find(sign);
        if (at == std::wstring::npos) continue;
        zone = time.substr(at) + zone;
        time = base::TrimmedCopy(time.substr(0, at));
    }
    const auto seconds = ParseTime(time);
    if (!seconds) return std::nullopt;
    if (date.empty() || base::EqualsNoCase(date, L"NOW"))
        date = zone.empty() && *seconds > nowSeconds ? DateText(today) : L"NOW+1";
    std::optional<std::int64_t> day;
    if (base::ContainsNoCase(date, L"NOW+")) {
        // A NOW+ date whose offset is out of range leaves day empty, which fails below.
        if (const auto days = NowOffset(date)) day = today + *days;
    } else {
        day = ParseDate(date);
    }
    if (!day) return std::nullopt;
    // Only a date this reader takes itself: years 1601 to 9999.
    const std::int64_t when = *day + carriedDays;
    // The carried day from a NOW+ time is added after the date is resolved, so it too must land
    // within 1601 to 9999.
    if (when < DaysFromCivil(1601, 1, 1) || when > DaysFromCivil(9999, 12, 31)) return std::nullopt;
    // For example "2030-01-15T08:00:00+02:00", with the zone copied unchanged.
    return DateText(when) + L"T" + TimeText(*seconds) + zone;
}

bool ReadTaskDefinition(std::wstring_view text, std::wstring_view action, const TaskReadContext& context,
                        TaskSpec& taskSpec, TaskRequest& request) {
    // Both outputs are reset first, so they hold defaults even when the action is rejected.
    taskSpec = TaskSpec{};
    request = TaskRequest{};
    const std::wstring upperAction = base::UpperCase(base::Trim(action));
    KeySet set = KeySet::Create;
    if (upperAction == L"DELETE") set = KeySet::Delete;
    else if (upperAction == L"RUN") set = KeySet::Run;
    else if (!upperAction.empty() && upperAction != L"CREATE") return false;
    Reader reader{context, taskSpec, request, set};
    bool ok = true;
    std::size_t start = 0;
    for (;;) {
        // Lines end only at CR LF pairs. A lone LF stays inside the line.
        const std::size_t end = text.find(L"\r\n", start);
        const std::wstring_view line =
            base::Trim(text.substr(start, end == std::wstring_view::npos ? end : end - start));
        // Only the first colon splits, so values such as "08:00:00" keep theirs.
        const std::size_t colon = line.find(L':');
        if (colon != std::wstring_view::npos) {
            const std::wstring key = base::UpperCase(base::Trim(line.substr(0, colon)));
            std::wstring value = base::TrimmedCopy(line.substr(colon + 1));
            if (StripsQuotes(key)) std::erase(value, L'"');
            // An empty value is skipped and leaves the default. A failing value marks the read
            // false, but later lines are still read.
            if (!value.empty() && !Store(reader, key, value)) ok = false;
        }
        if (end == std::wstring_view::npos) break;
        // Skips both characters of the CR LF.
        start = end + 2;
    }
    return ok;
}

std::vector<std::wstring> TaskKeyNames() {
    std::vector<std::wstring> names;
    for (const std::span<const TaskKey> keys :
         {std::span<const TaskKey>(kCreateKeys), std::span<const TaskKey>(kDeleteKeys), std::span<const TaskKey>(kRunKeys)})
        for (const TaskKey& k : keys) {
            const std::wstring name = std::wstring(k.key) + L":";
            // Keys shared by the tables, such as TASKNAME, appear once, in their first-seen order:
            // create, then delete, then run.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    return names;
}

}  // namespace definition
