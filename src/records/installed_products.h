// The installed programs that a setup may upgrade, patch or duplicate, as
// the Add/Remove Programs entries of both registry views and both hives
// describe them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/text_files.h"

namespace records {

struct InstalledProductRecord {
    int view = 32;             // the registry view it was found in
    HKEY hive = HKEY_LOCAL_MACHINE;
    bool impersonated = false; // the logged-on user's hive, reached as that user
    std::wstring keyName;      // the subkey of the Uninstall key
    std::wstring displayName, displayVersion, installFolder;
    std::wstring uninstallString, quietUninstallString;
    bool ownFamily = false;    // written by this program's records
    std::wstring definitionPath, uninstallerPath;
    int installMode = -1;      // -1 unknown
    std::wstring installUser, loggedOnUser;
    int codePage = 1200;       // the uninstall definition file's encoding

    bool underCurrentUser() const { return hive == HKEY_CURRENT_USER; }
};

// At most this many records per search run.
inline constexpr std::size_t kMaxInstalledProducts = 39;

// The paths an uninstall string of this program's family names: the
// uninstaller (up to the first ".exe") and the uninstall definition file
// (after it), both without quotes.  Nothing for any other program's string.
struct OwnUninstallPaths {
    std::wstring uninstallerPath, definitionPath;
};
std::optional<OwnUninstallPaths> ParseOwnUninstallString(std::wstring_view uninstallString);
// The arguments of an uninstall string after its program (which ends at
// ".exe" and may be quoted), trimmed.
std::wstring UninstallStringArguments(std::wstring_view uninstallString);

// A display name found by a search for text: it begins with the text
// (trimmed, ignoring case) and is no installed patch's entry.
bool DisplayNameMatches(std::wstring_view displayName, std::wstring_view text);

// Appends the matching records of one hive's Uninstall key in one registry
// view to found (up to kMaxInstalledProducts).  exact: only the subkey
// named text; ownFamilyOnly: records of other programs are dropped.  An own
// record's uninstall definition file, read through files, fills in the
// accounts an older entry lacks.
void SearchUninstallEntries(fileio::TextFiles& files, HKEY hive, int view, bool impersonated, const std::wstring& text,
                            bool exact, bool ownFamilyOnly, std::vector<InstalledProductRecord>& found);

}  // namespace records
