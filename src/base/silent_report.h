// The report a silent run leaves for whoever started it when it fails:
// "kvxreturnerror.dat" in the temporary folder, UTF-16 LE with a byte-order
// mark, four lines (the short English reason, the language's name, an empty
// line, the detail).  Setup.exe and the one-file bootstrapper both write it,
// so that a caller reads one form whichever of them failed.
#pragma once

#include <string>

namespace base {

inline constexpr wchar_t kSilentReportName[] = L"kvxreturnerror.dat";

// Replaces the report in `folder` (no trailing backslash); false when it
// could not be written.  The report is a courtesy to the caller: failing to
// write it must not hide the failure being reported, so nothing is raised.
bool WriteSilentReport(const std::wstring& folder, const std::wstring& shortReason, const std::wstring& language,
                       const std::wstring& detail);

}  // namespace base
