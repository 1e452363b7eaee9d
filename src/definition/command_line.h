// The command line: how the program's own path is taken off, how a named
// "KVXset.dat" moves the source folder, and how switches are recognised.
// Switches are found by a case-insensitive substring test, never as tokens,
// so "/DATDIAG2" also turns "/DATDIAG" on; only the diagnostic run needs the
// whole command line to be "/DIAG".
#pragma once

#include <string>
#include <string_view>

namespace definition {

struct CommandLineParts {
    std::wstring commandLine;     // the switches left for the program
    std::wstring sourceFolder;    // folder holding the setup's files
    std::wstring launcherFolder;  // ExeFolder when a definition elsewhere was named
    bool namedDefinition = false; // the current directory must move to sourceFolder
};

// Removes the program's own path (quoted or not, or its bare name without
// ".exe") from the front of the raw command line.
std::wstring StripProgramPath(std::wstring_view rawCommandLine, std::wstring_view exeFolder,
                              std::wstring_view exeName);

// Splits the argument text at a named "KVXset.dat" (step 11 of the start).
CommandLineParts SplitCommandLine(std::wstring_view arguments, std::wstring_view exeFolder);

bool HasSwitch(std::wstring_view commandLine, std::wstring_view name);
// "/BS", the main bootstrapper's switch; the internet-update bootstrapper's
// "/IBS" counts as it too (a plain substring test would miss it, since the
// letter I stands between the slash and "BS").
bool StartedByBootstrapper(std::wstring_view commandLine);
bool IsDiagnosticRun(std::wstring_view commandLine);

// The folder after "/D=": a quoted path up to the next double quote, else
// the trimmed text up to the next "/" or the end.  Empty when absent.
std::wstring InstallFolderValue(std::wstring_view commandLine);

}  // namespace definition
