/*
 * Names the tool's place in the temporary folder and extracts it there from a resource. With no
 * temporary folder, the path is empty and the extraction gives false.
 */
#include "permission_tool.h"

#include <windows.h>

#include <string>

#include "base/file_system.h"
#include "base/resources.h"
#include "records/companions.h"

namespace uninstaller {

std::wstring PermissionToolPath() {
    const std::wstring temp = base::TempFolder();
    return temp.empty() ? std::wstring() : temp + L"\\" + records::kPermissionToolName;
}

bool PlacePermissionTool() {
    const std::wstring path = PermissionToolPath();
    return !path.empty() && base::ExtractRcData(nullptr, records::kPermissionToolResourceId, path);
}

}  // namespace uninstaller
