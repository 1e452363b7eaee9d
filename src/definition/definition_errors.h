// Faults in the setup definition file.  The parser never shows anything and
// never ends the run itself: it throws a DefinitionError, and the startup
// shows the message in the box named here and exits with the code.
#pragma once

#include <string>
#include <string_view>
#include <utility>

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
    DefinitionError(std::wstring text, int code = kDefinitionExitCode, ErrorBox shownIn = ErrorBox::Program)
        : message(std::move(text)), exitCode(code), box(shownIn) {}

    std::wstring message;
    int exitCode = kDefinitionExitCode;
    ErrorBox box = ErrorBox::Program;
    // Where the parser met the fault, when it knows: the 1-based line, the
    // key of that line, or a note that says more than the key.
    int line = 0;
    std::wstring key;
    std::wstring note;
};

// The place of the fault as the author finds it in an editor ("Setup
// definition line 12, key GUITYPE:."); empty when the parser knows none.
std::wstring FaultPlace(const DefinitionError& error);
std::wstring FaultPlace(int line, std::wstring_view key, std::wstring_view note = {});

// Sets the line (and the key) of a fault that arose while reading that line,
// unless a deeper reader knew them better.
template <typename Read>
void ReadingLine(int line, std::wstring_view key, Read read) {
    try {
        read();
    } catch (DefinitionError& error) {
        if (error.line == 0) error.line = line;
        if (error.key.empty()) error.key = key;
        throw;
    }
}

DefinitionError MissingSectionsError();
// The same, naming the tag that has no partner.
DefinitionError UnclosedSectionError(int startLine, std::wstring_view startTag, std::wstring_view endTag);
DefinitionError UnopenedSectionError(int endLine, std::wstring_view startTag, std::wstring_view endTag);
// A value out of range, a list beyond its limit, a block running past the
// last line, a whole-text number that is not one.
DefinitionError MissingValuesError();
DefinitionError MissingNameError();
DefinitionError UnusableNameError();
DefinitionError UnmarkedUtf8Error();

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
