// One run of the program from its command line to its exit code: what the
// program's entry does, and what a test runs in its own process.
#pragma once

#include <string_view>

#include "session/session.h"

namespace session {

// Start-up, the dispatch and whatever form or unattended run takes over,
// then the cleanup at exit; the run's exit code.  `commandLine` is the
// whole one, the program's path first.
int RunSetup(Session& s, std::wstring_view commandLine);

}  // namespace session
