// Microsoft Access trusted locations and Office first-run settings, as
// registry statements appended to the registry phase's lists (so their undo
// lines come from that phase like any other statement's).  Asked for by
// custom prerequisites: an Access prerequisite with special flag 3, and a
// required Access run-time version.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// The program folder (and the "ACCESSTL:" folder) trusted by the Access
// version, for the current user and, in a machine-wide installation, in
// both registry views of the machine.
void AddAccessTrustedLocation(RunState& s, const std::wstring& version);

// The values that keep a fresh Office or Access run-time of that version
// from showing its first-run and opt-in prompts; only created, never
// changed.
void AddOfficeFirstRun(RunState& s, const std::wstring& version);

// The driver's step: both, as far as the prerequisites asked for them; an
// upgrade without an Access prerequisite of its own gives the first-run
// values again for the versions the old installation recorded.
void AddOfficeRegistryLines(RunState& s);

}  // namespace engine
