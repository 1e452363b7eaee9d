// "package-tool bundle": a package folder made into one program, the
// bootstrapper with the package's files appended as a checked archive.
#pragma once

#include <map>
#include <string>

namespace package_tool {

// options: "folder" (the package), and "--out", "--stub", "--level",
// "--force" as given.  Returns the exit code.
int BundlePackage(const std::map<std::wstring, std::wstring>& options);

}  // namespace package_tool
