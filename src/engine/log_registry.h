// "LastInstallLogPath": on a computer with the authoring tool installed,
// the tool learns from HKEY_LOCAL_MACHINE\SOFTWARE\KVX SETUP (32-bit view)
// where the last run put its log, or that it has none.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// Writes the value while BuilderPresent is on; does nothing otherwise.
// Errors are ignored: the value only helps the package author.
void SetLastInstallLogPath(const RunState& s, const std::wstring& path);

}  // namespace engine
