// "/PROCREG:<folder>": after a restart, the files that were in use during
// the installation are in place; those marked "<YESREG>" in the folder's
// "KVXregisf.dat" are registered, then the folder, the logon tasks and the
// RunOnce value that started this program are removed.
#pragma once

#include <string>

#include "uninstall_log.h"

namespace uninstaller {

// False when the list could not be read.
bool RegisterAfterRestart(const std::wstring& folder, UninstallLog& log);

}  // namespace uninstaller
