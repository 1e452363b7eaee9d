#include "session/return_error.h"

#include "base/errors.h"
#include "base/text.h"

namespace session {

namespace {

std::wstring ReportFolder(const Session& s) {
    if (!s.TempFolder.empty()) return s.TempFolder;
    // Errors in the definition end the run before the well-known folders are
    // filled; the report must still reach the temporary folder that callers
    // read, not the root of the current drive.
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return {};
    return base::WithoutTrailingBackslash(std::wstring_view(buffer, n));
}

}  // namespace

void WriteReturnError(Session& s, const std::wstring& shortText, const std::wstring& detail) {
    try {
        auto& files = s.files;
        int slot = files.FreeSlot();
        if (slot == 0) return;
        files.OpenForOutput(ReportFolder(s) + L"\\kvxreturnerror.dat", slot, 1200, true);
        files.WriteText(slot, shortText, 1200, true);
        files.WriteText(slot, s.LanguageName(), 1200, true);
        files.WriteText(slot, L"", 1200, true);
        files.WriteText(slot, detail, 1200, true);
        files.Close(slot);
    } catch (const base::RuntimeError&) {
        // The report is a courtesy to the caller; failing to write it must
        // not hide the failure being reported.
    }
}

}  // namespace session
