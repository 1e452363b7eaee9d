// Whether a standard user can install this package for themselves, and
// under which folder.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// What the decision asks of the running system.
class StandardUserProbe {
public:
    virtual ~StandardUserProbe() = default;
    virtual bool CanCreateFiles(const std::wstring& folder) = 0;
    // A special folder of the logged-on user (local application data is
    // where a standard user's programs go).
    virtual std::wstring UserSpecialFolder(int csidl) = 0;
    // The system's special folders, for moving shortcuts to the user's own.
    virtual std::wstring SpecialFolder(int csidl) = 0;
};

// Sets PerUserBaseFolder and tells whether the installation can be done by
// a standard user: no administrators' folders, a writable base folder and
// installed version, file targets the user can write and registry
// statements only under HKEY_CURRENT_USER (both unless NABYPASSCHECKS:).
// The shortcuts are moved to their current-user form.  Any error: false.
bool CanInstallAsStandardUser(RunState& s, StandardUserProbe& probe);
bool CanInstallAsStandardUser(RunState& s);

}  // namespace engine
