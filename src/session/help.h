#pragma once

#include <string>

namespace session {

// The command-line help text, one switch a line.
std::wstring HelpText();
// Shows the help in a message box titled "Installer Command-Line Help".
void ShowHelp();

}  // namespace session
