// The part of a process's command line after its program's name, as Windows
// hands it over: the name may be quoted (and hold blanks) or end at the
// first blank.  For the companion programs, which know their own name only
// from the command line itself.
#pragma once

#include <string_view>

namespace base {

// Everything after the program's name, blanks included; an unclosed quote
// takes the whole line as the name.
std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine);

}  // namespace base
