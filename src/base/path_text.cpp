#include "base/path_text.h"

#include <vector>

#include "base/text.h"

namespace base {

namespace {

// The part no ".." can take away ("C:", "\\server\share", "\"), and where the
// names after it begin.
std::size_t RootLength(const std::wstring& path) {
    // A drive such as C: is the whole root. The backslash after it, if any, is left for the caller
    // to read as making the path absolute.
    if (path.size() >= 2 && path[1] == L':') return 2;
    // For \\server\share\x the loop finds the backslash after server and steps past it, then finds
    // the one after share. The root is \\server\share, length 14, and \x remains.
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        std::size_t end = 2;
        for (int names = 0; names < 2 && end < path.size(); ++names) {
            end = path.find(L'\\', end);
            // With no backslash after the server or the share, the whole text is root, as for
            // \\server alone.
            if (end == std::wstring::npos) return path.size();
            if (names == 0) ++end;
        }
        return end;
    }
    return 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool IsFullPath(std::wstring_view path) {
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]))
        return (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

std::wstring NormalisePath(std::wstring_view text) {
    std::wstring path(text);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // A \\?\UNC\server\share prefix becomes \\server\share, since substr(8) drops the eight
    // characters of \\?\UNC\.
    if (StartsWithNoCase(path, L"\\\\?\\UNC\\")) path = L"\\\\" + path.substr(8);
    else if (path.compare(0, 4, L"\\\\?\\") == 0) path = path.substr(4);
    // A UNC path keeps its two leading backslashes; the rest are merged.
    const bool unc = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
    std::wstring merged = unc ? L"\\\\" : L"";
    for (std::size_t i = unc ? 2 : 0; i < path.size(); ++i)
        if (!(path[i] == L'\\' && !merged.empty() && merged.back() == L'\\' && merged.size() > (unc ? 2u : 0u)))
            merged += path[i];
    path = merged;

    const std::size_t rootLength = RootLength(path);
    std::wstring root = path.substr(0, rootLength);
    std::wstring rest = path.substr(rootLength);
    // C:\x gives root C: and rest \x, so absolute is true. C:x stays relative to drive C's current
    // folder.
    const bool absolute = !rest.empty() && rest[0] == L'\\';
    std::vector<std::wstring> names;
    std::size_t start = 0;
    // The condition start <= size lets the last name, after the final backslash, be read. An empty
    // name from a leading backslash is skipped below.
    while (start <= rest.size()) {
        std::size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        std::wstring name = rest.substr(start, end - start);
        start = end + 1;
        if (name == L"..") {
            // A .. removes the name before it. With none to remove, it is kept only in a relative
            // path without a root, so a\..\..\b gives ..\b while C:\..\b gives C:\b.
            if (!names.empty() && names.back() != L"..") names.pop_back();
            else if (root.empty() && !absolute) names.push_back(name);
            continue;
        }
        if (name == L"." || name.empty()) continue;
        // Windows drops trailing dots and blanks from every name.
        const std::size_t last = name.find_last_not_of(L". ");
        // A name made only of dots and blanks, such as ..., vanishes entirely.
        if (last == std::wstring::npos) continue;
        name.resize(last + 1);
        names.push_back(std::move(name));
    }
    std::wstring result = root + (absolute ? L"\\" : L"");
    for (std::size_t i = 0; i < names.size(); ++i) result += (i > 0 ? L"\\" : L"") + names[i];
    return result;
}

bool PathIsInside(std::wstring_view path, std::wstring_view folder) {
    const std::wstring inner = NormalisePath(path);
    std::wstring outer = NormalisePath(folder);
    if (outer.empty()) return false;
    if (EqualsNoCase(inner, outer)) return true;
    // The appended backslash keeps C:\App from containing C:\Apple, and the size test requires at
    // least one character after it.
    if (outer.back() != L'\\') outer += L'\\';
    return inner.size() > outer.size() && StartsWithNoCase(inner, outer);
}

bool IsDeviceName(std::wstring_view path) {
    std::wstring name(path.substr(path.find_last_of(L"\\/") == std::wstring_view::npos
                                      ? 0
                                      : path.find_last_of(L"\\/") + 1));
    // Everything from the first dot on is cut, then trailing blanks, so nul.txt and COM1 .log both
    // match.
    name = name.substr(0, name.find(L'.'));
    const std::size_t last = name.find_last_not_of(L' ');
    name.resize(last == std::wstring::npos ? 0 : last + 1);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (EqualsNoCase(name, device)) return true;
    if (name.size() == 4 && (StartsWithNoCase(name, L"COM") || StartsWithNoCase(name, L"LPT")))
        return name[3] >= L'1' && name[3] <= L'9';
    return false;
}

}  // namespace base
