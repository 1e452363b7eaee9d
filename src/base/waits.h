// How a long step hands time to the program's windows: pending events are
// handled, and a wait keeps them answering.  The application's message loop
// is the one implementation the program runs.
#pragma once

#include <windows.h>

namespace base {

class Waits {
public:
    virtual ~Waits() = default;
    // Handles every event that is waiting, then returns.
    virtual void Pump() = 0;
    // Waits this long while handling events.
    virtual void Wait(DWORD milliseconds) = 0;
};

}  // namespace base
