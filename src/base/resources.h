// Resources the program carries: read into memory or written out as a
// file.  The large ones (the companion programs, the language file) are
// stored packed (tools/pack_resource.py) and unpacked here, checked as they
// are; any other resource is taken as it stands.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The bytes of a resource as stored: unpacked when they carry the packing
// mark, else unchanged.  Nothing when packed bytes are damaged (a wrong
// size or check value).
std::optional<std::string> UnpackResource(std::string_view stored);

std::optional<std::string> LoadResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type);
std::optional<std::string> LoadRcData(HMODULE module, int id);

// Writes the resource to path; false when it is missing or damaged or the
// file cannot be written (a partly written file is removed, so that a
// cut-off program is never found and started).
bool ExtractResource(HMODULE module, const wchar_t* name, const wchar_t* type, const std::wstring& path);
bool ExtractRcData(HMODULE module, int id, const std::wstring& path);

}  // namespace base
