// A patch's own removal shortcut.  It goes into the patched product's
// program group, below "Installed Updates", so the user finds the update
// where the product is; without such a group the patch adds none.
#pragma once

#include <string>
#include <vector>

#include "engine/run_state.h"

namespace engine {

// The names the patched product's program group may carry, in the order they
// are tried: the display name of its Add/Remove Programs entry, then the
// "NAME:" of its uninstall definition file.  Names not known are left out.
std::vector<std::wstring> PatchedGroupNames(RunState& s);

// Appends the patch's uninstall shortcut to the shortcut items when the
// common or the user's programs folder holds a group of the patched product.
void AddPatchUninstallShortcut(RunState& s);

}  // namespace engine
