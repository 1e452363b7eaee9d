// The program's way to the user for every step below it: its own message
// box, a plain system box, or in a silent run the silent error report; and
// the run's log files and end.
#pragma once

#include <string>

#include "base/notices.h"

namespace session {

struct Session;

class SessionNotices final : public base::Notices {
public:
    explicit SessionNotices(Session& s) : s_(s) {}
    void Show(const std::wstring& message, const std::wstring& title) override;
    void Tell(const std::wstring& message) override;
    void Report(const std::wstring& message, const std::wstring& silentShort, const std::wstring& silentDetail,
                const std::wstring& title) override;
    void RecordSilent(const std::wstring& silentShort, const std::wstring& detail) override;
    void ShowSystemBox(const std::wstring& message, const std::wstring& title) override;
    void ReportInSystemBox(const std::wstring& message, const std::wstring& title,
                           const std::wstring& silentShort) override;
    void WriteAbortLog(const std::wstring& line) override;
    void CloseLog() override;
    void FinishLog() override;

protected:
    void Ending(int exitCode) override;

private:
    Session& s_;
};

}  // namespace session
