// File-type associations of the definition ("FILETYPEASSOCIATE:") become
// ordinary registry statements, appended to the lists the registry phase
// works through, so each key and value gets that phase's log line and undo
// line like any other: the uninstaller removes what the association made and
// gives back a value it replaced.
#pragma once

#include <string>

#include "definition/install_items.h"
#include "engine/run_state.h"

namespace engine {

// One pass over the association items; run as soon as the log is open.
void AssociateFileTypes(RunState& s);

// The command a document of the type opens with: the program's path in
// quotes (unquoted, a path with blanks lets Windows start "C:\Program.exe"
// instead), then the document ("%1") unless the author placed it.  A path
// the author quoted stays as written.
std::wstring OpenCommand(const std::wstring& program);

// Statements for the registry phase lists, shared with the Office settings:
// a key to create, and a value to set on it.
definition::RegistryStatement CreateKeyStatement(const std::wstring& key, int view = 0);
definition::RegistryStatement SetValueStatement(const std::wstring& key, const std::wstring& name,
                                                const std::wstring& data, bool dword = false,
                                                bool onlyWhenMissing = false, int view = 0);

}  // namespace engine
