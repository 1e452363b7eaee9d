// "/GETSETACL": the uninstaller carries the permission tool and writes it to
// the temporary folder for the setup, which runs it there.
#pragma once

#include <string>

namespace uninstaller {

// Where the tool goes: "KVX-SetACL.exe" in the temporary folder (empty when
// there is no temporary folder).
std::wstring PermissionToolPath();

// Writes "KVX-SetACL.exe" into the temporary folder; false when it could
// not be written whole.
bool PlacePermissionTool();

}  // namespace uninstaller
