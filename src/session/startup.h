// From process start to the dispatch: the welcome splash's load handler,
// InitialLoad, and the choice of wizard, patch dialog or unattended run.
#pragma once

#include <string_view>

#include "session/session.h"

namespace session {

// The splash's load handler (the program's entry after wWinMain), followed by
// InitialLoad and the dispatch.  Returns when the form that took over the run
// is done; every end of the run goes through ExitSetup.  `commandLine` is
// the whole one, the program's path first, as Windows gives it.
void RunStartup(Session& s, std::wstring_view commandLine);

void InitialLoad(Session& s);
void Dispatch(Session& s);

// The end of a run that met an unexpected error after the definition was
// read (exit code 21).
[[noreturn]] void AbortSeriousStartupError(Session& s, int errorNumber);

}  // namespace session
