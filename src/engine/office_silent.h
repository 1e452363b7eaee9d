// Self-extracting Office-style packages marked "*MS-SFX-SILENT*": extracted
// to a temporary folder and run silently there with a configuration that
// accepts the licence, shows nothing and never restarts.
#pragma once

#include "engine/run_program.h"

namespace engine {

inline constexpr wchar_t kOfficeSilentMarker[] = L"*MS-SFX-SILENT*";

// The configuration file's lines (written in the ANSI code page).
std::wstring OfficeSilentConfiguration();

machine::LaunchResult RunOfficePackageSilently(RunState& s, const machine::LaunchRequest& request);

}  // namespace engine
