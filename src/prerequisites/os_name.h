// Turning what Windows reports into the OS record: the corrections older
// versions need, the display name and the diagnostic override.  Nothing here
// calls Windows, so every version can be checked on any machine.
#pragma once

#include <string>
#include <string_view>

#include "prerequisites/os_info.h"

namespace prerequisites {

// The newest Windows version the program knows how to handle.
constexpr std::int32_t kNewestSupportedMajor = 11;
constexpr std::int32_t kNewestSupportedMinor = 9;

// Builds the whole record, display name included, from what Windows reported.
OsInfo InterpretVersionRecord(const VersionRecord& record, bool runsUnderWow64);

// The display name ("Windows 7 SP1", "Windows 10 Version 22H2", ...), or
// empty when the version is not one the program knows.
std::wstring BuildOsName(const OsInfo& os);

// Applies an OSDIAG value "major.minor.build.spmajor.producttype.64bit" to the
// record and rebuilds its name.  Returns false, leaving the record alone, when
// the value does not have that shape.
bool ApplyOsDiagOverride(OsInfo& os, std::wstring_view osDiag);

// Windows newer than the program knows (major above 11, or 11 with a minor
// above 9).
bool IsOsNewerThanSupported(const OsInfo& os);

}  // namespace prerequisites
