// "/GETSETACL": the uninstaller carries the permission tool and writes it to
// the temporary folder for the setup, which runs it there.
#pragma once

namespace uninstaller {

// Writes "KVX-SetACL.exe" into the temporary folder; false when it could
// not be written whole.
bool PlacePermissionTool();

}  // namespace uninstaller
