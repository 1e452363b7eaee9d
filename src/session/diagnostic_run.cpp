/*
 * Writes a log holding only its header and closes it; if notepad.exe exists in the system folder,
 * the log is opened there.
 */
#include "session/diagnostic_run.h"

#include "base/text.h"
#include "fileio/file_checks.h"
#include "engine/log.h"
#include "session/notepad.h"

namespace session {

void RunDiagnosticLog(Session& s) {
    CreateLog(s);
    WriteLogHeader(s, engine::LogHeaderMode::Normal);
    CloseLog(s);
    const std::wstring notepad = base::JoinPath(s.SystemFolder, L"notepad.exe");
    if (fileio::FileExists(notepad, s.files.LongPathSupport())) StartNotepad(notepad, s.LogPath);
}

}  // namespace session
