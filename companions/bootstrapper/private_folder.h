// The folder a one-file package is unpacked into: new for every run, under
// the user's temporary folder, and closed to other users so that nobody
// else can put a file into it between the unpacking and Setup.exe's start.
#pragma once

#include <windows.h>

#include <string>

namespace bundle {

// Creates the folder and opens its lock, "<folder>.lock" beside it, held
// unshared until the run ends so that another run knows the folder is in
// use; the Windows error on failure.  The lock lies outside the folder:
// a package that installs every file of its own folder must not meet it.
DWORD CreatePrivateFolder(std::wstring& folder, HANDLE& lock);

// Removes the folders of runs that were killed: a "KVXBS-" folder whose
// lock nobody holds and that was made more than an hour ago.  The hour
// spares a Setup.exe still running from the folder of a bootstrapper that
// was ended (it holds no lock of its own).
void RemoveAbandonedFolders();

// Removes the folder and everything in it, waiting a little for programs
// that have only just let go of its files, and then lets go of its lock.
// True when it is gone.
bool RemovePrivateFolder(const std::wstring& folder, HANDLE lock);

}  // namespace bundle
