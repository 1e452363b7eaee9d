// The requirement handling's way to the user and the log: the program's
// message box or the silent report, and the run's log files.
#pragma once

#include <string>

#include "prerequisites/requirement_context.h"

namespace session {

struct Session;

class SessionRequirementHost final : public prerequisites::RequirementHost {
public:
    explicit SessionRequirementHost(Session& s) : s_(s) {}
    void Report(const std::wstring& message, const std::wstring& silentShort, const std::wstring& silentDetail,
                const std::wstring& title) override;
    void Show(const std::wstring& message) override;
    void ReportInSystemBox(const std::wstring& message, const std::wstring& title) override;
    void WriteAbortLog(const std::wstring& line) override;
    void CloseLog() override;

private:
    Session& s_;
};

}  // namespace session
