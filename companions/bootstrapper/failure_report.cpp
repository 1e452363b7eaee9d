#include "failure_report.h"

#include <windows.h>

namespace bundle {

namespace {

// The report's place and form are Setup.exe's: the temporary folder's
// "kvxreturnerror.dat", UTF-16 LE with a byte-order mark, four lines
// (reason, language, an empty line, the detail).
void WriteSilentReport(const std::wstring& shortReason, const std::wstring& detail) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return;
    std::wstring path(temp, n);
    if (path.back() != L'\\') path += L'\\';
    path += L"kvxreturnerror.dat";
    const std::wstring text = L"\xFEFF" + shortReason + L"\r\nEnglish\r\n\r\n" + detail + L"\r\n";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

void ReportFailure(bool silent, const std::wstring& title, const std::wstring& shortReason,
                   const std::wstring& detail) {
    if (silent)
        WriteSilentReport(shortReason, detail);
    else
        ::MessageBoxW(nullptr, detail.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace bundle
