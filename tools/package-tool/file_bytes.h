// Whole files in and out, for the package tool.
#pragma once

#include <optional>
#include <string>

namespace package_tool {

std::optional<std::string> ReadWholeFile(const std::wstring& path);
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
// Both paths name the same file (compared as full paths, ignoring case).
bool SameFile(const std::wstring& a, const std::wstring& b);

}  // namespace package_tool
