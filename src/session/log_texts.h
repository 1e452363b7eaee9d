// The texts in which the log header shows measured values: sizes, processor
// speeds, the data-execution-prevention policy, the installation mode and
// the Windows version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "prerequisites/os_info.h"

namespace session {

enum class SizeKind { Disk, Memory };

// A byte count as a number and a unit letter: B below 1 K, K below 1 M, M
// below 1 G, else G (1 K = 1024 bytes).  The number is cut, not rounded, to
// two decimals written with the given separator; memory in B, K or M is cut
// to a whole number.  12.3G, 512M, 0B.
std::wstring SizeText(std::uint64_t bytes, SizeKind kind, std::wstring_view decimalSeparator);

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

}  // namespace session
