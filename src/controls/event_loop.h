// The one message loop of the program's forms.  Everything runs on the
// user-interface thread; long steps hand control to waiting window events
// through Pump (the run time's "DoEvents").
//
// A click handler may end the run (SetupExit) or fail (RuntimeError), but an
// exception cannot travel through Windows' own frames between
// DispatchMessage and a window procedure.  The procedure therefore hands it
// to Capture, and the loop that dispatched the message rethrows it in the
// program's own frames.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>

namespace controls {

class EventLoop {
public:
    // Keeps the first exception until a loop rethrows it.
    void Capture(std::exception_ptr error);
    void RethrowPending();

    // Handles every message that is waiting, then returns.
    void Pump();
    // Handles messages until `done` answers true (checked after each one).
    void RunUntil(const std::function<bool()>& done);
    // Waits while handling messages.
    void Wait(DWORD milliseconds);

private:
    void Handle(MSG& msg);

    std::exception_ptr pending_;
};

}  // namespace controls
