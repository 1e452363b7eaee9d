/*
 * Converts paths to and from the "\\?\" long form and finds the root of a path, the part that
 * going up a folder cannot remove. SystemPath adds or strips the prefix. PathRootLength recognises
 * drive, UNC and long-form roots through DriveRootLength and ServerShareLength. ParentFolder uses
 * that root length to trim trailing backslashes and then cuts at the last backslash.
 */
#include "fileio/long_path.h"

namespace fileio {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "server\share" at the start of rest: the length up to the backslash after
// the share (or the end).
std::size_t ServerShareLength(std::wstring_view rest) {
    const std::size_t serverEnd = rest.find(L'\\');
    // With no backslash the whole rest is the server and is taken as the root: "\\server" has a
    // root as long as the path itself.
    if (serverEnd == std::wstring_view::npos) return rest.size();
    const std::size_t shareEnd = rest.find(L'\\', serverEnd + 1);
    return shareEnd == std::wstring_view::npos ? rest.size() : shareEnd;
}

std::size_t DriveRootLength(std::wstring_view path) {
    if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != L':') return 0;
    return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
}

}  // namespace

std::wstring SystemPath(std::wstring_view path, bool longPathSupport) {
    if (!longPathSupport) {
        if (path.starts_with(kLongUncPrefix))
            return std::wstring(kUncPrefix) + std::wstring(path.substr(kLongUncPrefix.size()));
        if (path.starts_with(kLongPrefix)) return std::wstring(path.substr(kLongPrefix.size()));
        return std::wstring(path);
    }
    // A path shorter than 260 characters is returned unchanged, and so is one that already holds
    // "\\?\" anywhere. A 300-character "\\srv\share\..." becomes "\\?\UNC\srv\share\..." below.
    if (path.size() < kLongPathThreshold || path.find(kLongPrefix) != std::wstring_view::npos)
        return std::wstring(path);
    if (path.starts_with(kUncPrefix))
        return std::wstring(kLongUncPrefix) + std::wstring(path.substr(kUncPrefix.size()));
    return std::wstring(kLongPrefix) + std::wstring(path);
}

std::size_t PathRootLength(std::wstring_view path) {
    if (path.starts_with(kLongUncPrefix)) {
        return kLongUncPrefix.size() + ServerShareLength(path.substr(kLongUncPrefix.size()));
    }
    if (path.starts_with(kLongPrefix)) {
        const std::size_t drive = DriveRootLength(path.substr(kLongPrefix.size()));
        // A long-form path without a drive letter after the prefix is treated as relative, with
        // root 0.
        return drive == 0 ? 0 : kLongPrefix.size() + drive;
    }
    if (path.starts_with(kUncPrefix))
        return kUncPrefix.size() + ServerShareLength(path.substr(kUncPrefix.size()));
    return DriveRootLength(path);
}

std::wstring ParentFolder(std::wstring_view path) {
    const std::size_t root = PathRootLength(path);
    while (path.size() > root && path.back() == L'\\') path.remove_suffix(1);
    if (path.size() <= root) return {};
    const std::size_t slash = path.find_last_of(L'\\');
    // A path with no backslash at all, such as "C:a" with root 2, has no parent. The same holds
    // when the last backslash lies inside the root.
    if (slash == std::wstring_view::npos || slash + 1 < root) return {};
    // Example: "C:\a\b\" is trimmed to "C:\a\b", the last backslash is at 4, and the parent
    // "C:\a\" (5 > root 3) loses its backslash. For "C:\a" the parent "C:\" equals the root and
    // keeps it.
    std::wstring_view parent = path.substr(0, slash + 1);
    // Drop the backslash unless it is part of the root ("C:\").
    if (parent.size() > root || (parent.size() == root && path[root - 1] != L'\\'))
        parent.remove_suffix(1);
    if (parent.empty()) return {};
    return std::wstring(parent);
}

}  // namespace fileio
