#include "session/return_error.h"

#include "base/file_system.h"
#include "base/silent_report.h"
#include "base/text.h"

namespace session {

namespace {

std::wstring ReportFolder(const Session& s) {
    if (!s.TempFolder.empty()) return s.TempFolder;
    // Errors in the definition end the run before the well-known folders are
    // filled; the report must still reach the temporary folder that callers
    // read, not the root of the current drive.
    return base::TempFolder();
}

}  // namespace

void WriteReturnError(Session& s, const std::wstring& shortText, const std::wstring& detail) {
    base::WriteSilentReport(ReportFolder(s), shortText, s.LanguageName(), detail);
}

}  // namespace session
