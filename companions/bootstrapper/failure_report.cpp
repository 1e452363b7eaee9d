#include "failure_report.h"

#include <windows.h>

#include "base/silent_report.h"

namespace bundle {

namespace {

std::wstring TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return {};
    std::wstring folder(temp, n);
    if (folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace

void ReportFailure(bool silent, const std::wstring& title, const std::wstring& shortReason,
                   const std::wstring& detail) {
    if (silent)
        base::WriteSilentReport(TempFolder(), shortReason, L"English", detail);
    else
        ::MessageBoxW(nullptr, detail.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace bundle
