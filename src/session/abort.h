// Ending the run because something is wrong.  The message goes to the user
// through the program's message box; a silent run shows nothing and writes
// the silent error report instead, so an unattended deployment never waits
// for a click that nobody will give.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

// Shows PendingMessage in the program's message box (one OK button; an
// empty title is "Notice").
void ShowPendingMessage(Session& s, const std::wstring& title = L"");
// A plain system message box, used for the few start-up errors that come
// before the program's own dialogs can work.
void ShowSystemBox(const std::wstring& text, const std::wstring& title);

// Shows PendingMessage, or in a silent run records silentShort and
// silentDetail in the silent error report; the run goes on.
void ReportPendingMessage(Session& s, const std::wstring& silentShort, const std::wstring& silentDetail,
                          const std::wstring& title = L"");

// Sets the pending message; shows it, or in a silent run records silentShort
// (with the message as detail) in the silent error report; then ends the run.
[[noreturn]] void Abort(Session& s, const std::wstring& message, const std::wstring& silentShort,
                        int exitCode);
// As Abort, for the package author's texts that even a passive run shows;
// a silent run writes them to the silent report only, as nobody could
// answer a box there.
[[noreturn]] void AbortInEveryMode(Session& s, const std::wstring& message, int exitCode);
// The message in a plain system box with this title, or in a silent run in
// the silent report (its short text the message unless one is given).
void ReportInSystemBox(Session& s, const std::wstring& message, const std::wstring& title,
                       const std::wstring& silentShort = L"");
// As Abort, but the message appears in a plain system box with this title;
// the silent report's short text is the message unless one is given.
[[noreturn]] void AbortWithSystemBox(Session& s, const std::wstring& message,
                                     const std::wstring& title, int exitCode,
                                     const std::wstring& silentShort = L"");

// Shows a message without ending the run (not in silent runs).
void Notify(Session& s, const std::wstring& message);

}  // namespace session
