// The file version of a program or library, from its version resource.
#pragma once

#include <optional>
#include <string>

namespace fileio {

// "major.minor.build.revision" of the fixed file version, or nothing when
// the file has no version resource.
std::optional<std::wstring> ReadFileVersion(const std::wstring& path);

}  // namespace fileio
