// Starting other programs.
#pragma once

#include <optional>
#include <string>

#include "session/session.h"

namespace engine {

// Starts a program and waits for it to end while keeping the program's
// windows responsive.  Returns its exit code, or nothing when it could not
// be started.
std::optional<DWORD> RunAndWait(session::Session& s, const std::wstring& program,
                                const std::wstring& arguments);

// Lets go of what the launcher for programs started as the logged-on user
// holds.  That launcher comes with running programs at the end of an
// installation; until then there is nothing to release.
void ReleaseMediumIntegrityLauncher(session::Session& s);

}  // namespace engine
