// What the conflict check asks of a front end that can show the
// close-programs dialog (the wizard).  A front end without it, or a run
// without any, agrees as an unattended run does.
#pragma once

#include <string>

namespace engine {

class ClosingPrompt {
public:
    virtual ~ClosingPrompt() = default;
    // Running programs hold files to replace (one per line in `programs`):
    // true when the user lets the setup close them.
    virtual bool AskClosePrograms(const std::wstring& programs) = 0;
};

}  // namespace engine
