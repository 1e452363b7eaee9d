// Folder helpers that several parts of the program need.
#pragma once

#include <string>

namespace base {

// Removes a folder with everything in it; errors are ignored (best effort).
void RemoveFolderTree(const std::wstring& folder);
bool FolderExists(const std::wstring& folder);
bool FileExistsPlain(const std::wstring& path);
// Clears a file's attributes and deletes it; errors are ignored.
void DeleteFileQuietly(const std::wstring& path);

}  // namespace base
