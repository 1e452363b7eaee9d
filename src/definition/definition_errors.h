// Faults in the setup definition file.  The parser never shows anything and
// never ends the run itself: it throws a DefinitionError, and the startup
// shows the message in the box named here and exits with the code.
#pragma once

#include <string>
#include <string_view>

#include "base/exit_codes.h"

namespace definition {

// Every fault in the definition ends the run with this code.
inline constexpr int kDefinitionExitCode = base::kExitDefinitionError;

enum class ErrorBox {
    Program,             // the program's own message box
    System,              // a plain system box titled "Error"
    SystemWithAppTitle,  // a plain system box titled with the application's title
};

struct DefinitionError {
    std::wstring message;
    int exitCode = kDefinitionExitCode;
    ErrorBox box = ErrorBox::Program;
};

DefinitionError MissingSectionsError();
// A value out of range, a list beyond its limit, a block running past the
// last line, a whole-text number that is not one.
DefinitionError MissingValuesError();
DefinitionError MissingNameError();
DefinitionError UnusableNameError();

DefinitionError HdUnitError();
DefinitionError RamUnitError();
DefinitionError CpuUnitError();
DefinitionError CpuAllUnitError();
DefinitionError VideoResFormatError();
// key is "DOTNETVERSION", "IEVERSION" or "FLASHOCXVERSION".
DefinitionError RetiredKeyError(std::wstring_view key);
DefinitionError AdminByNonAdminBackupError();

DefinitionError UnclosedCustomPrerequisiteError();
DefinitionError UnclosedTaskSchedulerItemError();
DefinitionError UnclosedAclItemError();

DefinitionError ModifyRightsTypeMissingError();
DefinitionError ModifyRightsRightMissingError();
DefinitionError ModifyRightsInvalidTypeError();

DefinitionError AclWithoutUninstallSupportError();

// "GUITYPE:" with a value that names no look of the wizard.
DefinitionError UnknownGuiTypeError(std::wstring_view value);

}  // namespace definition
