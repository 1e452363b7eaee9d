// A package's definition read with Setup.exe's own parsers, as Setup.exe
// reads it when a deployment system runs it: on 64-bit Windows 10, by an
// administrator, on a computer that has no version of the program yet.
#pragma once

#include <optional>
#include <string>

#include "definition/install_items.h"
#include "definition/program_settings.h"

namespace package_tool {

struct PackageDefinition {
    definition::ProgramSettings settings;
    definition::InstallItems items;
};

// bytes: the definition, plain or in its stored form.  Nothing when Setup.exe
// would refuse it; error then gives its message ("package-tool check" names
// the line).
std::optional<PackageDefinition> ReadPackageDefinition(const std::string& bytes, std::wstring& error);

}  // namespace package_tool
