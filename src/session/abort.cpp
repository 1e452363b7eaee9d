/*
 * Routes error and notice texts either to a message box or, in a silent run, to the silent error
 * report, and can end the run afterwards. Each function that shows a message first stores it in
 * s.PendingMessage, because ShowPendingMessage reads it from there. The aborting ones then call
 * ExitWith, which throws rather than returning.
 */
#include "session/abort.h"

#include "session/exit.h"
#include "session/return_error.h"
#include "ui/notice.h"

namespace session {

void ShowPendingMessage(Session& s, const std::wstring& title) { ui::MsgBoxCustom(s, s.PendingMessage, title); }

void ShowSystemBox(const std::wstring& text, const std::wstring& title) {
    ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void ReportPendingMessage(Session& s, const std::wstring& silentShort, const std::wstring& silentDetail,
                          const std::wstring& title) {
    // Only Silent mode writes the report; every other run mode, passive included, shows the box.
    if (s.RunMode == definition::RunMode::Silent) WriteReturnError(s, silentShort, silentDetail);
    else ShowPendingMessage(s, title);
}

void Abort(Session& s, const std::wstring& message, const std::wstring& silentShort, int exitCode) {
    s.PendingMessage = message;
    // The message doubles as the silent report's detail, and the box keeps its default title.
    ReportPendingMessage(s, silentShort, message);
    ExitWith(s, exitCode);
}

void AbortInEveryMode(Session& s, const std::wstring& message, int exitCode) {
    s.PendingMessage = message;
    // A silent run has nobody to click the box away: the report says it.
    if (s.RunMode == definition::RunMode::Silent) WriteReturnError(s, message, message);
    else ShowPendingMessage(s);
    ExitWith(s, exitCode);
}

void ReportInSystemBox(Session& s, const std::wstring& message, const std::wstring& title,
                       const std::wstring& silentShort) {
    s.PendingMessage = message;
    // An empty silentShort falls back to the message itself, so the report never gets an empty
    // short text from here.
    if (s.RunMode == definition::RunMode::Silent) WriteReturnError(s, silentShort.empty() ? message : silentShort, message);
    else ShowSystemBox(message, title);
}

void AbortWithSystemBox(Session& s, const std::wstring& message, const std::wstring& title,
                        int exitCode, const std::wstring& silentShort) {
    ReportInSystemBox(s, message, title, silentShort);
    ExitWith(s, exitCode);
}

void Notify(Session& s, const std::wstring& message) {
    // Returns before PendingMessage is set, so a silent run keeps whatever message was pending
    // before.
    if (s.RunMode == definition::RunMode::Silent) return;
    s.PendingMessage = message;
    ShowPendingMessage(s);
}

}  // namespace session
