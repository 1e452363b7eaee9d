// The upgrade's steps around the file phase: the user's files carried into
// the temporary area and the old version removed by its own uninstaller
// before the new files are copied, and the files carried on to their new
// places afterwards.  A failed removal puts the user's files back.
#pragma once

#include <string>
#include <vector>

#include "journal/installed_record.h"
#include "engine/run_state.h"

namespace engine {

// The install driver's step 13 (upgrades only).
void PreinstallUpgradeProcessing(RunState& s);
// The install driver's step 18 (upgrades only).
void PostcopyUpgradeProcessing(RunState& s);
// Step 18 of a run that took over an interrupted upgrade whose old version
// is gone (upgrade_forward.h): the user's files go to their new places.
void CarryInterruptedUpgradeForward(RunState& s);

// The old records' <REGISTRY> lines, without their Add/Remove Programs
// entry's removal: the new version's records take them over.
std::vector<std::wstring> OldRegistryLinesOf(const journal::InstalledRecord& record);

}  // namespace engine
