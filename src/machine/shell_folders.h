// The shell's special folders of this process's user and of the machine.
#pragma once

#include <string>

namespace machine {

// The folder of a CSIDL; empty when the shell knows none or it does not
// exist.  Without a trailing backslash.
std::wstring SpecialFolder(int csidl);

}  // namespace machine
