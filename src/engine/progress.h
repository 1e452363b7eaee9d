// How the install driver reports progress without touching a window: the
// wizard implements this; passive and silent runs bring their own (or none).
#pragma once

#include <string_view>

namespace engine {

class InstallProgress {
public:
    virtual ~InstallProgress() = default;
    // One step of the progress bar (the driver makes a fixed number of them).
    virtual void Advance() = 0;
    // The main title while a long step runs (e.g. making a restore point);
    // an empty text puts the usual title back.
    virtual void ShowStatus(std::wstring_view text) = 0;
};

}  // namespace engine
