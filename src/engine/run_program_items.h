// The "<RUNPROGRAMS>" items, started near the end of the installation.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace engine {

// The command made absolute: one leading backslash dropped, a relative path
// put under the setup folder.
std::wstring AbsoluteCommand(std::wstring_view command, std::wstring_view setupFolder);

// A command split into the program and its arguments: a quoted program, or
// the text up to the program's ".EXE", ".COM", ".BAT" or ".PIF"; a command
// naming no program (a document, a web address) is all program.
struct SplitCommandText {
    std::wstring program;
    std::wstring arguments;
};
SplitCommandText SplitCommand(std::wstring_view command);

// The phase: each item in order, waited for unless "<NOWAIT>"; a failure is
// logged and the next item runs.
void RunProgramItems(session::Session& s);

}  // namespace engine
