// The language the run speaks: loaded from the program's own language file
// (RCDATA 20) with the automatic choice at start, and again with the
// definition's or the command line's request.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

// A load failure is shown in a system box and ends the run with exit code 1:
// the package is missing a file it needs.
void LoadLanguage(Session& s, const std::wstring& request);

// "/LANGDIAG": the language file as stored, into the current directory.
void WriteLanguageDump(Session& s);

}  // namespace session
