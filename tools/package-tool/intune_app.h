// The package as Intune's Win32-app model takes it (Microsoft Graph's
// win32LobApp): install and uninstall command lines, the detection rule
// (a win32LobAppRegistryRule on the Add/Remove Programs entry's
// DisplayVersion) and the return-code table.  Intune runs it as the system
// account, so the installation is always the machine-wide one.
#pragma once

#include <string>

#include "deployment_facts.h"

namespace package_tool {

struct IntuneFacts {
    std::wstring bundleName;  // the setup file in the app's content
    std::wstring publisher;
    std::wstring description;
};

// The win32LobApp's properties as JSON, for the Graph API or to copy into
// the portal.  facts.quietUninstallCommand must be known.
std::wstring MakeIntuneApp(const DeploymentFacts& facts, const IntuneFacts& intune);

}  // namespace package_tool
