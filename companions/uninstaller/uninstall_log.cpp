#include "uninstall_log.h"

#include <windows.h>

#include <cstdio>

#include "base/handles.h"

namespace uninstaller {

// Opened once for the whole run: a line per removed file would otherwise
// cost an open and a close each.  Every line is written through at once,
// unbuffered, so a crash still leaves every line written before it.
UninstallLog::UninstallLog(std::wstring path) : path_(std::move(path)) {
    file_.reset(::CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return;
    const unsigned char mark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(file_.get(), mark, 2, &written, nullptr);
}

void UninstallLog::Line(std::wstring_view text) {
    if (!file_) return;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    const std::wstring line = std::wstring(stamp) + L" - " + std::wstring(text) + L"\r\n";
    DWORD written = 0;
    ::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
}

}  // namespace uninstaller
