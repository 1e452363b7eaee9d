#pragma once

#include "engine/run_state.h"

namespace engine {

// An upgrade of this product that ended before its user files reached their
// new places left them in TempFolder\KVXUpgradeTemp: they are put back where
// they came from before this run does anything else.  A reversal that does
// not succeed ends the run, naming the folder that holds the files.
void RecoverFailedUpgrade(RunState& s);

// Where a rollback leaves the files this product's upgrade carried: the
// temporary area when the old version is gone, else nowhere (empty: they go
// back where they came from).
std::wstring CarriedFilesStayIn(RunState& s);

// The rollback's part: the user files of this product's upgrade that still
// wait in the temporary area go back where they came from.
void ReverseUpgradeOnRollback(RunState& s);

}  // namespace engine
