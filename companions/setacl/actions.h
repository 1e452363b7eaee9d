// What the permission tool does to an object's security, on the Windows
// security API.  Each returns an exit code and writes what it did, and
// every refusal with the system's reason, to the output log.
#pragma once

#include "command.h"
#include "output_log.h"

namespace setacl {

int RunCommand(const Command& command, OutputLog& log);

}  // namespace setacl
