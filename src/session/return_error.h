// The silent error report: TempFolder\kvxreturnerror.dat, UTF-16 LE with a
// mark, four lines (short English reason, language name, an empty line, the
// detail).  Each call replaces the file, so the last failure is reported.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

void WriteReturnError(Session& s, const std::wstring& shortText, const std::wstring& detail);

}  // namespace session
