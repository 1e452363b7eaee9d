/*
 * Writes the tool's output file. The constructor creates it, Line appends a line, and Failure
 * builds an error line from a system code and passes it to Line. With no path, or with a file that
 * could not be created, every later call writes nothing.
 */
#include "output_log.h"

namespace setacl {

OutputLog::OutputLog(const std::wstring& path) {
    if (path.empty()) return;
    // CREATE_ALWAYS empties a file left by an earlier run.
    file_ = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    const wchar_t mark = 0xFEFF;
    DWORD written = 0;
    ::WriteFile(file_, &mark, sizeof mark, &written, nullptr);
}

OutputLog::~OutputLog() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
}

void OutputLog::Line(const std::wstring& text) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    // Each line ends in CRLF. The byte count is characters times sizeof(wchar_t), and a failed
    // write goes unreported.
    const std::wstring line = text + L"\r\n";
    DWORD written = 0;
    ::WriteFile(file_, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
}

void OutputLog::Failure(const std::wstring& what, DWORD code) {
    std::wstring reason;
    if (code == ERROR_ACCESS_DENIED) {
        reason = L"Access is denied.";
    } else {
        wchar_t* text = nullptr;
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        if (text != nullptr) {
            reason = text;
            ::LocalFree(text);
        }
        while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
    }
    // Trailing line breaks are stripped from the system text so that it stays on one line. If
    // FormatMessageW gave no text, the reason is empty, as in "ERROR: x:  (1234)".
    Line(L"ERROR: " + what + L": " + reason + L" (" + std::to_wstring(code) + L")");
}

}  // namespace setacl
