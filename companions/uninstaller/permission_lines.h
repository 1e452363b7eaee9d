// The permission lines of an uninstall definition file ("ACLCUSTOMLINE:"):
// each is a command line for the permission tool, either putting back the
// security the installation saved before changing it, or a change the
// package asked for at removal time.  They run before any file goes, while
// the saved security still lies in the program folder.
#pragma once

#include <string>
#include <vector>

#include "uninstall_log.h"

namespace uninstaller {

// Runs the tool for every "ACLCUSTOMLINE:" line among `lines`, in order;
// returns the lines it did not handle.
std::vector<std::wstring> RunPermissionLines(const std::vector<std::wstring>& lines, UninstallLog& log);

}  // namespace uninstaller
