/*
 * Reports a failure in one of two ways, chosen by the silent flag: a silent report written to the
 * temporary folder, or an error message box brought to the front.
 */
#include "failure_report.h"

#include <windows.h>

#include "base/file_system.h"
#include "base/silent_report.h"
#include "window_api.h"

namespace bundle {

void ReportFailure(bool silent, const std::wstring& title, const std::wstring& shortReason,
                   const std::wstring& detail) {
    // When the window functions cannot be had, a failure in a visible run is shown nowhere; the
    // caller still returns its exit code.
    if (silent)
        base::WriteSilentReport(base::TempFolder(), shortReason, L"English", detail);
    else if (const WindowApi* api = WindowFunctions())
        api->MessageBoxW(nullptr, detail.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace bundle
