// The folder a one-file package is unpacked into: new for every run, under
// the user's temporary folder, and closed to other users so that nobody
// else can put a file into it between the unpacking and Setup.exe's start.
#pragma once

#include <windows.h>

#include <string>

namespace bundle {

// Creates the folder; the Windows error on failure.
DWORD CreatePrivateFolder(std::wstring& folder);

// Removes the folder and everything in it, waiting a little for programs
// that have only just let go of its files.  True when it is gone.
bool RemovePrivateFolder(const std::wstring& folder);

}  // namespace bundle
