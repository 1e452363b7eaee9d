/*
 * Builds the DefinitionError values the parser throws for each definition fault. Every builder
 * gives the definition exit code and picks one of three boxes. The program's own box is used for
 * section, name, encoding and GUI-type faults, and a plain system box for unit, format,
 * retired-key and block faults. A system box titled with the application's title is used for
 * MODIFYRIGHTS faults. Most messages are fixed text. The section-tag builders add a line and a
 * note, and FaultPlace turns line, key and note into the text an author reads.
 */
#include "definition/definition_errors.h"

namespace definition {

namespace {

// The exit code is passed explicitly because the box is the constructor's third argument.
DefinitionError SystemBoxError(std::wstring message) {
    return {std::move(message), kDefinitionExitCode, ErrorBox::System};
}

// Differs from SystemBoxError only in the title of the box.
DefinitionError ModifyRightsError(std::wstring message) {
    return {std::move(message), kDefinitionExitCode, ErrorBox::SystemWithAppTitle};
}

}  // namespace

DefinitionError MissingSectionsError() {
    return {L"Setup Error: The Setup definition file is missing the <PROGRAMINFO> and/or "
            L"<INSTALL> sections.  Setup aborted.",
            kDefinitionExitCode, ErrorBox::Program};
}

// Keeps the general missing-sections message and box, and adds the start tag's line and a note
// naming the absent end tag, e.g. "<INSTALL> is not closed: </INSTALL> is missing".
DefinitionError UnclosedSectionError(int startLine, std::wstring_view startTag, std::wstring_view endTag) {
    DefinitionError error = MissingSectionsError();
    error.line = startLine;
    error.note = std::wstring(startTag) + L" is not closed: " + std::wstring(endTag) + L" is missing";
    return error;
}

// Mirrors UnclosedSectionError but places the fault on the end tag's line.
DefinitionError UnopenedSectionError(int endLine, std::wstring_view startTag, std::wstring_view endTag) {
    DefinitionError error = MissingSectionsError();
    error.line = endLine;
    error.note = std::wstring(endTag) + L" closes a section that never opened: " + std::wstring(startTag) +
                 L" is missing";
    return error;
}

std::wstring FaultPlace(const DefinitionError& error) { return FaultPlace(error.line, error.key, error.note); }

// A line of 0 or below means the place is unknown, so an empty string is returned even when a key
// or note is set.
std::wstring FaultPlace(int line, std::wstring_view key, std::wstring_view note) {
    if (line <= 0) return {};
    std::wstring place = L"Setup definition line " + std::to_wstring(line);
    if (!note.empty()) return place + L": " + std::wstring(note) + L".";
    if (!key.empty()) place += L", key " + std::wstring(key);
    return place + L".";
}

DefinitionError MissingValuesError() {
    return {L"Setup Error: The Setup definition file is missing some of the values it needs. "
            L"Setup aborted.",
            kDefinitionExitCode, ErrorBox::Program};
}

DefinitionError MissingNameError() {
    return {L"KVXset.dat error: You are missing the required NAME statement in the "
            L"<PROGRAMINFO> section.",
            kDefinitionExitCode, ErrorBox::Program};
}

DefinitionError UnusableNameError() {
    return {L"KVXset.dat error: The NAME and VERSION statements in the <PROGRAMINFO> section name the "
            L"program's entry in Add/Remove Programs: they cannot contain a backslash (\\), consist of dots only or be longer than 255 characters together.",
            kDefinitionExitCode, ErrorBox::Program};
}

DefinitionError UnmarkedUtf8Error() {
    return {L"KVXset.dat error: The setup definition file is UTF-8 text without a byte-order mark, so Setup would "
            L"read every letter beyond ASCII wrongly. Save it as UTF-8 with a byte-order mark (\"UTF-8 with BOM\") "
            L"or as UTF-16.",
            kDefinitionExitCode, ErrorBox::Program};
}

DefinitionError HdUnitError() {
    return SystemBoxError(
        L"HD: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) "
        L"after number");
}

DefinitionError RamUnitError() {
    return SystemBoxError(
        L"RAM: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) "
        L"after number");
}

DefinitionError CpuUnitError() {
    return SystemBoxError(
        L"CPU: setting must specify M or G (for megahertz or gigahertz) after number");
}

DefinitionError CpuAllUnitError() {
    return SystemBoxError(
        L"CPUALL: setting must specify M or G (for megahertz or gigahertz) after number");
}

DefinitionError VideoResFormatError() {
    return SystemBoxError(L"VIDEORES: setting must be in format like 800x600, etc.");
}

DefinitionError RetiredKeyError(std::wstring_view key) {
    // The key is put in front of the fixed text exactly as given, e.g. "DOTNETVERSION is no longer
    // supported in KVX Setup...".
    return SystemBoxError(std::wstring(key) +
                          L" is no longer supported in KVX Setup. Its functionality is "
                          L"implemented elsewhere. Please read the Version Changes section of "
                          L"KVX Setup Help for v6.0.");
}

DefinitionError AdminByNonAdminBackupError() {
    return SystemBoxError(
        L"KVXSet.dat error: The ADMINBYNONADMINBACKUP setting can only be a 0, 2, or 3. See "
        L"help for further info.");
}

DefinitionError UnclosedCustomPrerequisiteError() {
    return SystemBoxError(
        L"KVXSET.DAT ERROR: You are missing a closing /CUSTOMPREREQUISITE line in the "
        L"<PREREQUISITES> section.");
}

DefinitionError UnclosedTaskSchedulerItemError() {
    return SystemBoxError(
        L"KVXSET.DAT ERROR: You are missing a closing /TASKSCHEDULERITEM line in the "
        L"<MISCELLANEOUS> section.");
}

DefinitionError UnclosedAclItemError() {
    return SystemBoxError(
        L"KVXSET.DAT ERROR: You are missing a closing /ACLITEM line in the <MISCELLANEOUS> "
        L"section.");
}

DefinitionError ModifyRightsTypeMissingError() {
    return ModifyRightsError(
        L"KVXset.dat ERROR: You are missing a <TYPE> setting in a MODIFYRIGHTS statement.");
}

DefinitionError ModifyRightsRightMissingError() {
    return ModifyRightsError(
        L"KVXset.dat ERROR: You are missing a <RIGHT> setting in a MODIFYRIGHTS statement, or "
        L"the <RIGHT> setting is incorrectly before the <TYPE> setting.");
}

DefinitionError ModifyRightsInvalidTypeError() {
    return ModifyRightsError(
        L"KVXset.dat ERROR: A <RIGHT> setting in a MODIFYRIGHTS statement contains an invalid "
        L"value.");
}

DefinitionError AclWithoutUninstallSupportError() {
    return SystemBoxError(
        L"KVXSET.DAT ERROR: You must enable Uninstall Support in order to use ACLITEM "
        L"(Security Permissions).");
}

DefinitionError UnknownGuiTypeError(std::wstring_view value) {
    // Quotes the rejected value after "GUITYPE:" so the author sees what was written. Unlike the
    // other value faults, it is shown in the program's own box.
    return {L"KVXset.dat error: GUITYPE:" + std::wstring(value) +
                L" is not a known GUI type. Use AUTO, CLASSIC, WIZARD or WIZARD1 to WIZARD6.",
            kDefinitionExitCode, ErrorBox::Program};
}

}  // namespace definition
