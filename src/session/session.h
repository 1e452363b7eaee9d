// The session: one run of the program as the application holds it.  Created
// zeroed in wWinMain; the steps below the application see its run state,
// and reach the user through its notices and wait through its message loop.
#pragma once

#include "controls/event_loop.h"
#include "engine/run_state.h"
#include "session/notices.h"

namespace session {

struct Session : engine::RunState {
    Session() : engine::RunState(ownNotices, events) {}

    // The forms' message loop; a click handler's error or end of the run
    // travels through it.
    controls::EventLoop events;

private:
    SessionNotices ownNotices{*this};
};

}  // namespace session
