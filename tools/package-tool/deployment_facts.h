// What a deployment system needs to know about a package, taken from its
// definition by the rules Setup.exe follows, so that the descriptions the
// package tool writes say exactly what Setup.exe does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "package_definition.h"

namespace package_tool {

enum class UpgradeWay {
    UninstallPrevious,  // the package refuses another installed version: remove it first
    Install,            // the package upgrades the older version itself
};

struct DeploymentFacts {
    std::wstring programName;  // "NAME:"
    // The Add/Remove Programs entry as Setup.exe writes it.
    std::wstring entryKeyName;
    std::wstring displayName;
    std::wstring displayVersion;
    std::wstring publisher;  // empty: the entry carries none
    std::wstring publisherUrl;
    std::wstring supportUrl;
    // Administrators only: always machine-wide.  Otherwise a standard user
    // gets an installation of their own.
    bool machineOnly = true;
    // "INSTALLAS64BIT:": the entry goes to the 64-bit registry view and the
    // package refuses 32-bit Windows, as it does with "ALL32BIT".
    bool entryIn64BitView = false;
    bool needs64BitWindows = false;
    UpgradeWay upgrade = UpgradeWay::UninstallPrevious;
    // The associated file types without their dot, lower case, once each.
    std::vector<std::wstring> fileExtensions;
    // The entry's QuietUninstallString for a machine-wide installation in
    // the default folder of 64-bit Windows, Program Files written as its
    // environment variable; nothing when the folder depends on the computer
    // (a placeholder in "INITIALBASEPATH:" or "INITIALFOLDER:").
    std::optional<std::wstring> quietUninstallCommand;
};

// Nothing when the package cannot be described for deployment (a patch, no
// uninstaller, no version); error then says why.
std::optional<DeploymentFacts> DeploymentFactsOf(const PackageDefinition& package, std::wstring& error);

}  // namespace package_tool
