// The free-space check made when the installation starts, on the drive of
// the chosen folder (HD: of the definition).
#pragma once

#include <string>

#include "session/session.h"

namespace ui {

// True when the installation must not start; the message was shown (or,
// in passive and silent runs, the run has ended with exit code 14).
bool DiskSpaceStopsInstall(session::Session& s, const std::wstring& folder);

}  // namespace ui
