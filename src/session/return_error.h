// The silent error report (base/silent_report.h) in the run's temporary
// folder.  Each call replaces the file, so the last failure is reported.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

void WriteReturnError(Session& s, const std::wstring& shortText, const std::wstring& detail);

}  // namespace session
