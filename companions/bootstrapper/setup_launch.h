// Starting the unpacked Setup.exe and, when it is done, the program it
// hands back ("/BS"): Setup.exe may run elevated, the program it names
// must not, so the bootstrapper (running as the user) starts it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace bundle {

// Starts folder\Setup.exe with "/BS" and the user's switches and waits for
// it.  Elevated through the shell when its manifest asks for more than the
// bootstrapper has.  The Windows error when it could not be started.
DWORD RunSetup(const std::wstring& folder, const std::wstring& switches, DWORD& exitCode);

// The hand-off file Setup.exe writes under "/BS", in the temporary folder.
std::wstring HandOffFile();

// The program named in the hand-off file (which is then deleted), if any.
std::optional<std::wstring> TakeHandOff();

// Starts the handed-back program (or opens a document) without waiting.
bool OpenHandedProgram(const std::wstring& target);

}  // namespace bundle
