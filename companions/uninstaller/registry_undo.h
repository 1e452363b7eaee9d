// Carrying out the registry undo lines of the uninstall definition file.
#pragma once

#include <string>

#include "records/uninstall_reading.h"

namespace uninstaller {

// The Windows error code (0 for success).  A key or value that is already
// gone counts as removed.  defaultView64: the view of lines without marker.
long ApplyUndoLine(const records::UndoLine& line, bool defaultView64);

}  // namespace uninstaller
