// Starting a task that is registered already: the intermediary helper does
// it for a "<NOUAC>" shortcut, the installation for a run item and for a
// file in use that a task puts in place.
#pragma once

#include <cstdint>
#include <string>

namespace journal {

// What a delete or run item names.
struct TaskRequest {
    std::wstring TaskName;
    std::wstring TaskFolder = L"\\";
    bool NoStop = false;
    std::wstring ExeParams;
    std::int16_t SessionId = -99;
    std::int16_t ExtraFlags = 0;
    std::wstring UserAcct;
};

// Starts a registered task now.  sessionId -1 is the active console
// session; other negative ids start it without naming a session.
bool RunScheduledTask(const TaskRequest& request);

}  // namespace journal
