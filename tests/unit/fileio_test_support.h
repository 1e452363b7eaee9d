// A private temporary folder for file tests, and raw byte access to files
// that goes around the text-file layer (so the layer is checked against
// what is really on disk).
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/code_pages.h"

namespace fileio_test {

using fileio::Bytes;

inline std::wstring Prefixed(const std::wstring& path) {
    return path.starts_with(L"\\\\?\\") ? path : L"\\\\?\\" + path;
}

inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(Prefixed(folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::SetFileAttributesW(Prefixed(path).c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(Prefixed(path).c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(Prefixed(folder).c_str());
}

class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH];
        const DWORD n = ::GetTempPathW(MAX_PATH, temp);
        std::wstring base(temp, n);
        if (!base.empty() && base.back() == L'\\') base.pop_back();
        static int counter = 0;
        for (;;) {
            path_ = base + L"\\fileio-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter);
            if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

private:
    std::wstring path_;
};

inline void WriteRaw(const std::wstring& path, const Bytes& bytes) {
    HANDLE h = ::CreateFileW(Prefixed(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create test file");
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

inline void WriteRaw(const std::wstring& path, std::string_view bytes) {
    WriteRaw(path, Bytes(bytes.begin(), bytes.end()));
}

// The whole file as it is on disk, read with full sharing so that files the
// layer still holds open can be looked at.
inline Bytes ReadRaw(const std::wstring& path) {
    HANDLE h = ::CreateFileW(Prefixed(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    Bytes bytes;
    std::uint8_t chunk[4096];
    DWORD got = 0;
    while (::ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    ::CloseHandle(h);
    return bytes;
}

inline bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(Prefixed(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline Bytes B(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

inline Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The lines of a file the program wrote, each ended by CR LF: UTF-16 LE
// after its mark, else 8-bit characters (a UTF-8 mark skipped).  Text after
// the last CR LF becomes a line of its own, so a missing line end shows in a
// comparison.
inline std::vector<std::wstring> CrLfLines(const Bytes& bytes) {
    std::wstring text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    } else {
        const std::size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB ? 3 : 0;
        for (std::size_t i = start; i < bytes.size(); ++i) text += static_cast<wchar_t>(bytes[i]);
    }
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find(L"\r\n", start)) != std::wstring::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace fileio_test
