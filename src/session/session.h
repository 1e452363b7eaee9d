// The session: one run of the program as the application holds it.  Created
// zeroed in wWinMain; the steps below the application see its run state,
// reach the user through its notices and wait through the forms' loop.
#pragma once

#include "session/notices.h"
#include "ui/windowed_run.h"

namespace session {

struct Session : ui::WindowedRun {
    Session();

private:
    SessionNotices ownNotices{*this};
};

}  // namespace session
