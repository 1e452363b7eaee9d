// The installation that an upgrade or a patch acts on: where detection found
// it (its Add/Remove Programs entry and its records) and what its uninstall
// definition file says.  Detection fills it once; the upgrade, the patch and
// the new records read it.
#pragma once

#include <windows.h>

#include <string>

namespace records {

struct FoundInstallation {
    std::wstring uninstallDefinitionPath, uninstallerPath, displayName;
    std::wstring uninstallCommand, quietUninstallCommand, installFolder;
    std::wstring upgradeRunProgram;  // "<RUN>" of the UPGRADETHIS: line that matched
    std::wstring entryKeyName;       // its Add/Remove Programs subkey
    int entryView = 32;
    int definitionEncoding = 1200;   // code page of its uninstall definition file
    HKEY hive = nullptr;
    bool isOwnFamily = false;
    // From its uninstall definition file.
    std::wstring name, accessFirstRunAdded;
    bool removeProgramFolder = false;
};

}  // namespace records
