/*
 * Writes the silent-run report as one UTF-16 text in a single WriteFile call, replacing any
 * earlier report in the folder.
 */
#include "base/silent_report.h"

#include <windows.h>

namespace base {

bool WriteSilentReport(const std::wstring& folder, const std::wstring& shortReason, const std::wstring& language,
                       const std::wstring& detail) {
    if (folder.empty()) return false;
    const std::wstring path = folder + L"\\" + kSilentReportName;
    // U+FEFF written as a wchar_t on Windows gives the little-endian byte-order mark at the start
    // of the file, and every line ends in CR LF.
    const std::wstring text = L"\xFEFF" + shortReason + L"\r\n" + language + L"\r\n\r\n" + detail + L"\r\n";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool ok = ::WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
    ::CloseHandle(file);
    // A short write counts as failure as well, and the handle is closed in either case.
    return ok;
}

}  // namespace base
