// The entry in the system's list of installed programs: where the user
// removes the program, and where later setups find it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace records {

inline constexpr wchar_t kUninstallKeyPath[] = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";

struct ArpValue {
    std::wstring name;
    DWORD type = REG_SZ;  // REG_SZ, REG_EXPAND_SZ or REG_DWORD
    std::wstring text;
    DWORD number = 0;
};

struct ArpFacts {
    std::wstring programName;
    std::wstring versionSuffix;
    bool patch = false;
    std::wstring patchedDisplayName;
    std::wstring uninstallerPath;
    std::wstring definitionPath;
    std::wstring icon;          // "ARPICON:"
    std::wstring openProgram;   // "OPENPROGRAM:", for the icon when no ARPICON: is given
    std::wstring installDate;   // yyyymmdd, the day of the installation
    std::wstring publisher;
    std::wstring publisherUrl;
    std::wstring supportUrl;
    double installedSizeKb = 0;
    std::wstring programFolder;
    int installMode = 0;
    std::wstring installUser;
    std::wstring loggedOnUser;
};

// The entry's key under the Uninstall key: the program's name and version.
// Deployment tools know the installation by it (winget's product code, the
// key path of a detection rule), so it is made in this one place.
std::wstring AddRemoveProgramsKeyName(std::wstring_view programName, std::wstring_view versionSuffix);

// "<uninstaller>" "<definition>": both quoted, so that blanks in Program
// Files cannot make Windows start another program than the uninstaller.
std::wstring UninstallCommand(std::wstring_view uninstallerPath, std::wstring_view definitionPath);

// The icon the list shows: "ARPICON:", else the program the setup offers to
// open (its own icon), else the uninstaller, which carries the setup's icon.
std::wstring DisplayIconOf(const ArpFacts& facts);

// The values of the entry, in the order they are written.  Besides what
// Windows' own list shows, deployment tools read QuietUninstallString (the
// removal without questions) and InstallDate.
std::vector<ArpValue> AddRemoveProgramsValues(const ArpFacts& facts);

// The undo line that removes the entry's key on uninstall (no view marker).
std::wstring AddRemoveProgramsUndoLine(bool perUser, std::wstring_view keyName);

}  // namespace records
