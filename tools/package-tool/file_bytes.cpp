/*
 * Reads and writes whole files as byte strings, and tells whether two paths name the same file by
 * comparing their full path text. The embed command uses SameFile to skip copying Setup.exe onto
 * itself.
 */
#include "file_bytes.h"

#include <windows.h>

#include <vector>

#include "base/handles.h"
#include "base/text.h"

namespace package_tool {

namespace {

// Asks first for the buffer size, which includes the terminator, then fills the buffer; the second
// call returns the length without the terminator. If either call fails, the path is compared as
// given.
std::wstring FullPath(const std::wstring& path) {
    DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> buffer(n);
    n = ::GetFullPathNameW(path.c_str(), n, buffer.data(), nullptr);
    return n == 0 ? path : std::wstring(buffer.data(), n);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    DWORD got = 0;
    for (;;) {
        // Any failed read returns nothing at all, never part of the file; an empty file gives an
        // empty string.
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                nullptr) &&
                    written == bytes.size();
    // The handle is released before the file of a failed or short write is deleted, so no
    // truncated file is left behind.
    file.reset();
    if (!ok) ::DeleteFileW(path.c_str());
    return ok;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    return base::EqualsNoCase(FullPath(a), FullPath(b));
}

}  // namespace package_tool
