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

#include "base/waits.h"

namespace controls {

class EventLoop final : public base::Waits {
public:
    // Keeps the first exception until a loop rethrows it.
    void Capture(std::exception_ptr error);
    void RethrowPending();

    // Handles every message that is waiting, then returns.
    void Pump() override;
    // Handles messages until `done` answers true (checked after each one).
    void RunUntil(const std::function<bool()>& done);
    // Waits while handling messages.
    void Wait(DWORD milliseconds) override;

    // What a dialog box does with a key before its control sees it (the
    // form's key preview, Tab, Enter, Esc, access keys); true when the
    // message was used up.
    static bool PreTranslate(MSG& msg);
    // Whether PreTranslate is handing this very message to the dialog
    // manager just now.
    static bool Translating(const MSG& msg);

private:
    void Handle(MSG& msg);

    std::exception_ptr pending_;
};

}  // namespace controls

namespace controls {

// A control whose messages may come from a message loop that Windows runs
// (the system's folder dialog runs its own, which knows nothing of the
// program's forms) hands its keys to EventLoop::PreTranslate itself, so that
// Tab, Enter, Esc and the access keys work there as everywhere.  A control
// inside that dialog (its tree) also claims Tab, Enter and Esc from the
// dialog's own manager, which would otherwise keep Tab among its controls.
void HandKeysToForm(HWND control);

}  // namespace controls
