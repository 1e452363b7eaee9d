// Restarting the computer at the end of an installation that needs it.
#pragma once

#include "prerequisites/os_info.h"

namespace prerequisites {

// The two steps of a restart that act on the system, kept behind this
// interface so that the decision around them can be exercised without
// restarting anything.
class RestartSystem {
public:
    virtual ~RestartSystem() = default;
    // Enables "SeShutdownPrivilege" in the process token.  False when the
    // token cannot be opened or adjusted, the privilege is unknown, or it was
    // not assigned to this account.
    virtual bool EnableShutdownPrivilege() = 0;
    // Asks Windows to restart; true when Windows accepted the request.
    virtual bool RequestRestart() = 0;
};

class WindowsRestartSystem final : public RestartSystem {
public:
    bool EnableShutdownPrivilege() override;
    bool RequestRestart() override;
};

// On the NT family the shutdown privilege has to be enabled first; when that
// fails nothing happens.  Returns true when the restart was requested.
bool RestartComputer(const OsInfo& os, RestartSystem& system);
bool RestartComputer(const OsInfo& os);

}  // namespace prerequisites
