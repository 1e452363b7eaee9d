// Fonts installed into the Fonts folder: added to the system font table and
// listed under the Fonts key so they are there again after a restart.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_state.h"

namespace engine {

// Number of fonts added (above 0), 0 on failure, -2 when the font was
// already in the system font table.  Records the undo of the Fonts values
// in the journal before writing them.
int InstallFont(RunState& s, const std::wstring& path, const std::wstring& fileName);

// The Fonts value name: the font's description, or the file name up to its
// first dot; a ".TTF" file gets " (TrueType)" unless the name says so.
std::wstring FontDisplayName(std::wstring_view description, std::wstring_view fileName);

}  // namespace engine
