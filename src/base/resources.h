// Resources the program carries (RCDATA n): read into memory or written out
// as a file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace base {

std::optional<std::string> LoadRcData(HMODULE module, int id);
// Writes RCDATA id to path; false when the resource is missing or the file
// cannot be written (a partly written file is removed).
bool ExtractRcData(HMODULE module, int id, const std::wstring& path);

}  // namespace base
