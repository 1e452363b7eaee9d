// Asking Windows which version it is.
#pragma once

#include <string_view>

#include "prerequisites/os_info.h"

namespace prerequisites {

// The version as Windows really is: ntdll's RtlGetVersion, which compatibility
// shims and missing manifest entries do not lower, with GetVersionEx where
// RtlGetVersion is missing.  An empty record when every call fails.
VersionRecord ReadVersionRecord();

// True when this 32-bit process runs under WOW64, i.e. on 64-bit Windows;
// false when the question cannot be asked (Windows 2000, XP without a
// service pack) or fails.
bool IsRunningUnderWow64();

// Identifies the running Windows.  A non-empty osDiag (the setup definition's
// "OSDIAG:" value) then overrides the version as ApplyOsDiagOverride describes.
OsInfo IdentifyOperatingSystem(std::wstring_view osDiag = {});

}  // namespace prerequisites
