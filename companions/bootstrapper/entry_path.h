// The paths a one-file package's archive names its files by: relative to
// the folder they are unpacked into, and never able to leave it or to
// reach something that is not a plain file there.  Shared by the package
// tool (which writes them) and the bootstrapper (which meets them in a
// bundle anyone may have made), so that both name the same fault.
#pragma once

#include <cstddef>
#include <string>

namespace bundle {

constexpr std::size_t kMaxEntryPath = 1024;

namespace entry_path_detail {

inline wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// "CON", "nul.txt", "COM1.log": Windows opens the device, whatever the
// folder or the extension.
inline bool IsDeviceName(const std::wstring& part) {
    std::wstring stem;
    for (wchar_t c : part) {
        if (c == L'.') break;
        stem.push_back(AsciiUpper(c));
    }
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
        stem == L"CONOUT$")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

inline std::wstring CharacterFault(wchar_t c) {
    if (c < 32) return L"holds a control character";
    if (c == L'/') return L"holds \"/\", which Windows reads as a folder separator";
    switch (c) {
    case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
        return std::wstring(L"holds \"") + c + L"\", which no file name may hold";
    default:
        return L"";
    }
}

}  // namespace entry_path_detail

// What makes path unusable as an archive entry's name, in a few words
// ("climbs out of the unpacking folder with \"..\""); empty when it is a
// relative path that stays inside the unpacking folder: no drive, no root,
// no "." or ".." part, no stream name, no empty part, no device, and no
// part that Windows would change by dropping its trailing dots or blanks.
inline std::wstring EntryPathFault(const std::wstring& path) {
    using namespace entry_path_detail;
    if (path.empty()) return L"has no name";
    if (path.size() > kMaxEntryPath) return L"is longer than 1024 characters";
    if (path.size() >= 2 && path[1] == L':' && AsciiUpper(path[0]) >= L'A' && AsciiUpper(path[0]) <= L'Z')
        return std::wstring(L"names a drive (\"") + path.substr(0, 2) + L"\")";
    if (path[0] == L'\\') return L"is an absolute path (it starts with \"\\\")";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(L'\\', start);
        const std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part.empty()) return end == std::wstring::npos ? L"ends with \"\\\"" : L"has an empty folder name (\"\\\\\")";
        if (part == L"..") return L"climbs out of the unpacking folder with \"..\"";
        if (part == L".") return L"has a \".\" part";
        for (wchar_t c : part) {
            if (c == L':') return L"names a stream (\":\")";
            std::wstring fault = CharacterFault(c);
            if (!fault.empty()) return fault;
        }
        if (part.back() == L'.' || part.back() == L' ')
            return L"has a part ending in a dot or a blank, which Windows drops (\"" + part + L"\")";
        if (IsDeviceName(part)) return L"names the device \"" + part + L"\"";
        if (end == std::wstring::npos) return L"";
        start = end + 1;
    }
}

}  // namespace bundle
