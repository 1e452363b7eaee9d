// A scheduled task's definition as a package gives it, read for a creation,
// a deletion or a run.  Input: one byte for the action and two for the
// moment "now", then the definition's text.
#include "definition/task_definition.h"
#include "fuzz_support.h"

namespace {

constexpr const wchar_t* kActions[] = {L"CREATE", L"DELETE", L"RUN", L"", L" run ", L"Create", L"UNINSTALLDELETE"};

// A time the reader hands to Task Scheduler is a date and time in the
// reader's own form, so it reads back as itself.
void CheckExpanded(const std::wstring& time, const definition::LocalMoment& now) {
    if (time.empty()) return;
    const std::optional<std::wstring> again = definition::ExpandTaskTime(time, now);
    fuzz::Check(again == time, "an expanded task time reads otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::wstring action = kActions[data[0] % std::size(kActions)];
    // Any moment a clock may show, from 2000 to 2099.
    const definition::LocalMoment now{2000 + data[1] % 100, 1 + data[1] % 12, 1 + data[2] % 28,
                                  data[2] % 24,       data[1] % 60,     data[2] % 60};
    const std::wstring text = fuzz::FileText(fuzz::Bytes(data + 3, size - 3));

    definition::TaskSpec task;
    definition::TaskRequest request;
    if (!definition::ReadTaskDefinition(text, action, {L" PC\\<user> ", now}, task, request)) return 0;
    CheckExpanded(task.TriggerStartTime, now);
    CheckExpanded(task.TriggerStopTime, now);
    if (const auto alone = definition::ExpandTaskTime(text, now)) CheckExpanded(*alone, now);
    return 0;
}
