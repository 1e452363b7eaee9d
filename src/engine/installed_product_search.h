// The installed programs a setup may upgrade, patch or duplicate, searched
// in every registry view and hive the run can see: the machine's, the
// process's own user's and, when the setup runs under another account, the
// logged-on user's (read as that user).
#pragma once

#include <string>
#include <vector>

#include "records/installed_products.h"
#include "engine/run_state.h"

namespace engine {

// Appends the matching records to found.  exact: only the Uninstall subkey
// named text; ownFamilyOnly: records of other programs are dropped.
void FindInstalledProducts(RunState& s, const std::wstring& text, bool exact, bool ownFamilyOnly,
                           std::vector<records::InstalledProductRecord>& found);

}  // namespace engine
