// The account-right lines of an uninstall definition file ("MODIFYRIGHTS:"):
// each gives back a right the installation granted, or takes back one it
// removed, through the LSA.
#pragma once

#include <string>
#include <vector>

#include "uninstall_log.h"

namespace uninstaller {

// Undoes every "MODIFYRIGHTS:" line among `lines`; returns the lines it did
// not handle.
std::vector<std::wstring> UndoAccountRights(const std::vector<std::wstring>& lines, UninstallLog& log);

}  // namespace uninstaller
