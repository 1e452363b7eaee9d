// The texts in which the log header shows measured values: processor
// speeds, the data-execution-prevention policy, the installation mode and
// the Windows version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "prerequisites/os_info.h"

namespace engine {

// A processor speed in megahertz: "2400 Mhz".
std::wstring SpeedText(std::uint32_t megahertz);

// The system's data-execution-prevention policy (0 to 3), anything else
// "Unknown".
std::wstring DepPolicyText(int policy);

// The text of UsedInstallMode; empty for a value the account decision never
// gives.
std::wstring InstallModeText(int usedInstallMode);

// "OS Version: " with the known name, version numbers and service pack.
std::wstring OsVersionLine(const prerequisites::OsInfo& os);

}  // namespace engine
