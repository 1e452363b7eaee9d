/*
 * Routes the base layer's notices into the one session given at construction. Boxes and reports
 * get their text through the session's PendingMessage before the session's show or report step
 * runs. Silent-run records go to the return-error writer, and log calls go to the engine's log
 * functions.
 */
#include "session/notices.h"

#include "session/abort.h"
#include "engine/log.h"
#include "session/return_error.h"

namespace session {

void SessionNotices::Show(const std::wstring& message, const std::wstring& title) {
    // ShowPendingMessage takes only the title and reads the text from PendingMessage, so the text
    // must be set first or a stale message would appear.
    s_.PendingMessage = message;
    ShowPendingMessage(s_, title);
}

void SessionNotices::Tell(const std::wstring& message) { Notify(s_, message); }

void SessionNotices::Report(const std::wstring& message, const std::wstring& silentShort,
                            const std::wstring& silentDetail, const std::wstring& title) {
    s_.PendingMessage = message;
    ReportPendingMessage(s_, silentShort, silentDetail, title);
}

void SessionNotices::RecordSilent(const std::wstring& silentShort, const std::wstring& detail) {
    WriteReturnError(s_, silentShort, detail);
}

void SessionNotices::ShowSystemBox(const std::wstring& message, const std::wstring& title) {
    session::ShowSystemBox(message, title);
}

void SessionNotices::ReportInSystemBox(const std::wstring& message, const std::wstring& title,
                                       const std::wstring& silentShort) {
    session::ReportInSystemBox(s_, message, title, silentShort);
}

void SessionNotices::WriteAbortLog(const std::wstring& line) { engine::WriteAbortLog(s_, line); }

void SessionNotices::CloseLog() { engine::CloseLog(s_); }

void SessionNotices::FinishLog() { engine::FinishLog(s_); }

void SessionNotices::Ending(int exitCode) {
    // The exit code is stored in the session before the flush, so later ending steps read this
    // code.
    s_.ExitCode = exitCode;
    // The log reaches its file before anything else of the ending can fail.
    s_.log.FlushQuietly();
}

}  // namespace session
