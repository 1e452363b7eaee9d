// Commands as a definition writes them ("tool.exe /q", "\\setup\\x.exe",
// a quoted program, a document, a web address): the program and its
// arguments taken apart as the launcher starts them.
#pragma once

#include <string>
#include <string_view>

namespace machine {

// The program part of a command: up to and including its ".EXE", ".COM",
// ".BAT" or ".PIF"; empty when it names none.
std::wstring ProgramPartOf(std::wstring_view command);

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

// A program whose path names an ".EXE", ".COM", ".BAT" or ".PIF".
bool IsExecutable(const std::wstring& path);

}  // namespace machine
