// A run as the forms see it: the run's state and the forms' message loop,
// through which a click handler's error or the end of the run travels.  How
// the run reaches the user the application hands in.
#pragma once

#include "base/notices.h"
#include "controls/event_loop.h"
#include "engine/run_state.h"

namespace ui {

struct WindowedRun : engine::RunState {
    explicit WindowedRun(base::Notices& toUser) : engine::RunState(toUser, events) {}

    controls::EventLoop events;
    // Reads the install items afresh, as the start-up did: the wizard sends
    // the user back to choose again after the driver refused the folder.
    void (*reloadItems)(WindowedRun& self) = nullptr;
};

}  // namespace ui
