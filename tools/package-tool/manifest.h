// "package-tool manifest": what deployment systems read about a one-file
// package, written from its definition: the Windows Package Manager's
// manifest and, when asked, Intune's Win32-app description.
#pragma once

#include <map>
#include <string>

namespace package_tool {

// options: "--bundle", "--id", "--url", "--out", "--publisher", "--license",
// "--description", "--intune" as given.  Returns the exit code.
int WriteManifests(const std::map<std::wstring, std::wstring>& options);

}  // namespace package_tool
