// "package-tool check": the definition of a package read as Setup.exe reads
// it, with every problem printed with its line.
#pragma once

#include <optional>
#include <string>

namespace package_tool {

// The definition a Setup.exe carries (RCDATA 17, stored form), if any.
std::optional<std::string> EmbeddedDefinition(const std::wstring& program);

// Prints the problems of a definition (plain or stored bytes) whose payload
// lies in packageFolder; true when none would stop Setup.exe.
bool CheckDefinitionBytes(const std::string& bytes, const std::wstring& packageFolder);

// target: a package folder (its KVXset.dat) or a Setup.exe (the definition
// it carries, else the KVXset.dat beside it).  Returns the exit code.
int CheckPackage(const std::wstring& target);

}  // namespace package_tool
