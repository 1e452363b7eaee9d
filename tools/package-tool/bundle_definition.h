// The definition a one-file package carries, read the way "check" reads a
// Setup.exe: the definition in its resources, else the KVXset.dat beside it.
#pragma once

#include <optional>
#include <string>

namespace package_tool {

// The definition's bytes (plain or stored form) from the bundle made by
// "package-tool bundle".  Nothing when the bundle is damaged, incomplete or
// carries no definition; error then says which.
std::optional<std::string> DefinitionInBundle(const std::wstring& bundlePath, std::wstring& error);

}  // namespace package_tool
