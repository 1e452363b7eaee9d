// Folder helpers that several parts of the program need.
#pragma once

#include <string>

namespace base {

// Removes a folder with everything in it, links removed and never followed;
// true when the folder is gone afterwards (best effort: what cannot be
// removed is left, and the caller decides whether that matters).
bool RemoveFolderTree(const std::wstring& folder);
// The user's temporary folder without a trailing backslash; empty when
// Windows gives none.
std::wstring TempFolder();
bool FolderExists(const std::wstring& folder);
bool FileExistsPlain(const std::wstring& path);
// Something is there, or the path cannot even be looked at (a folder the
// account may not read counts as existing: it must not be made again).
bool FolderExistsOrUnreadable(const std::wstring& folder);
// Clears a file's attributes and deletes it; errors are ignored.
void DeleteFileQuietly(const std::wstring& path);

}  // namespace base
