// What the install driver needs from whoever shows the installation (the
// wizard, or the window-less front end of a passive or silent run):
// progress, the status line, the user's wish to cancel, the question whether
// running programs may be closed, and the end of a cancelled run.
// The driver never touches a window itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // One step of the progress bar (the driver makes a fixed number of them).
    virtual void Advance() = 0;
    // The main title while a long step runs (e.g. making a restore point);
    // an empty text puts the usual title back.
    virtual void ShowStatus(std::wstring_view text) = 0;
    // The user asked to cancel.  The driver acts on it at its next safe
    // point (between two phases or two files), never in the middle of one.
    virtual bool CancelRequested() const = 0;
    // The cancelled installation has been taken back: the user is told (in
    // runs that show anything) before the run ends.
    virtual void Cancelled(const std::wstring& message) = 0;

    // Copying can take long for a single step, so the file phase tells what
    // its steps stand for: the next `steps` steps of the bar cover copying
    // `bytes` bytes in `files` files, and WorkDone reports each part as it
    // is done, so that the bar can follow the work between those steps.
    virtual void PlanWork(int steps, std::int64_t bytes, int files) {
        (void)steps, (void)bytes, (void)files;
    }
    virtual void WorkDone(std::int64_t bytes, int files) { (void)bytes, (void)files; }
    // Called often while one long step runs (a large copy, a folder walk):
    // a front end with a window lets it answer the user.  Never a safe
    // point: a cancel waits for the driver's next one.
    virtual void KeepAnswering() {}

    // Running programs hold files to replace (one per line in `programs`):
    // true when the user lets the setup close them.  Only a front end that
    // can show the close-programs dialog asks; every other one agrees, as an
    // unattended run does.
    virtual bool AskClosePrograms(const std::wstring& programs) {
        (void)programs;
        return true;
    }
};

}  // namespace engine
