/*
 * Adapts the requirement handling's host calls to the session's own message and log functions;
 * Report and Show first store the text in PendingMessage, because the session functions they call
 * take the message from there.
 */
#include "session/requirement_host.h"

#include "session/abort.h"
#include "session/log.h"

namespace session {

void SessionRequirementHost::Report(const std::wstring& message, const std::wstring& silentShort,
                                    const std::wstring& silentDetail, const std::wstring& title) {
    s_.PendingMessage = message;
    ReportPendingMessage(s_, silentShort, silentDetail, title);
}

void SessionRequirementHost::Show(const std::wstring& message) {
    s_.PendingMessage = message;
    ShowPendingMessage(s_);
}

void SessionRequirementHost::ReportInSystemBox(const std::wstring& message, const std::wstring& title) {
    session::ReportInSystemBox(s_, message, title);
}

void SessionRequirementHost::WriteAbortLog(const std::wstring& line) { session::WriteAbortLog(s_, line); }

void SessionRequirementHost::CloseLog() { session::CloseLog(s_); }

}  // namespace session
