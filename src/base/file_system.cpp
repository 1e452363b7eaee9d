/*
 * Win32 file-system helpers. RemoveFolderTree walks a folder with FindFirstFileW and FindNextFileW
 * under a FindHandle, recurses into real subfolders and then removes the folder itself. TempFolder
 * reads the temporary path, retrying once with a larger buffer. The remaining functions test or
 * act on a path's attributes. Results come back as return values, except for DeleteFileQuietly,
 * which reports nothing.
 */
#include "base/file_system.h"

#include <windows.h>

#include "base/handles.h"

namespace base {

bool RemoveFolderTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    // The pattern folder\* lists every entry. When the folder is missing or cannot be listed, the
    // handle is invalid and the loop is skipped, so the final RemoveDirectoryW alone decides the
    // result.
    FindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (find) {
        do {
            std::wstring name = data.cFileName;
            // Every listing includes . and .., and recursing into them would climb out of the
            // folder or loop on it.
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + L"\\" + name;
            // Only a read-only entry needs its attributes changed first: on
            // 20,000 small files that one more open per file is seconds.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesW(full.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            // A link to a folder is removed as a link, never followed.
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (isFolder && !isLink) RemoveFolderTree(full);
            else if (isFolder) ::RemoveDirectoryW(full.c_str());
            else ::DeleteFileW(full.c_str());
        } while (::FindNextFileW(find.get(), &data));
    }
    // The search handle is closed before the folder itself is removed, so no handle this function
    // opened is still held on it.
    find.reset();
    if (::RemoveDirectoryW(folder.c_str())) return true;
    const DWORD error = ::GetLastError();
    // A folder that is already gone counts as success, so a second call, or a call on a path that
    // never existed, returns true. Any other error, such as access denied or entries left inside,
    // gives false.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring TempFolder() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // When the buffer is too short, GetTempPathW returns the size it needs including the
    // terminator. On success it returns the copied length without the terminator.
    if (n > buffer.size()) {  // a longer path: the size it needs came back
        buffer.resize(n + 1);
        n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    // Zero means failure, and a second result that still does not fit the resized buffer is
    // treated as failure too.
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    while (!buffer.empty() && buffer.back() == L'\\') buffer.pop_back();
    return buffer;
}

bool FolderExists(const std::wstring& folder) {
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExistsPlain(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DeleteFileQuietly(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

bool FolderExistsOrUnreadable(const std::wstring& folder) {
    // Any attributes at all mean a file or folder is there. Besides that, only errors that imply
    // the entry exists but cannot be read count as true, so a not-found error gives false.
    if (::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace base
