// Folders that belong to Windows or to the user as a whole: a program is
// never installed into one of them as its own folder, and a removal never
// sweeps one with a wildcard, whatever a definition or a record says.
#pragma once

#include <string>

namespace base {

// Whether the folder (any spelling) is a drive root, the Windows or a system
// folder, a Program Files or common-files root, a profile or the profiles'
// root, or one of the user's or everyone's shell folders (Documents,
// Desktop, AppData, the Start menu and its programs, ProgramData).
bool IsProtectedFolder(const std::wstring& folder);

}  // namespace base
