// Showing a text file to the user in Notepad.
#pragma once

#include <string>

namespace session {

// Starts notepadPath on the file in a normal window and does not wait for
// it.  False when it could not be started.
bool StartNotepad(const std::wstring& notepadPath, const std::wstring& file);

}  // namespace session
