// Every fault of the definition that ends the run, with its exact message.
#include <gtest/gtest.h>

#include "definition_test_support.h"

#include <string>
#include <vector>

namespace {

using definition::ErrorBox;
using definition_test::Definition;
using definition_test::ErrorOf;

// Shared text for faults that carry no message of their own: a number beyond 16 bits, a value that
// is not a number, a block that runs past the last line, and a 21st REQUIRES: line.
const wchar_t* const kMissingValues =
    L"Setup Error: The Setup definition file is missing some of the values it needs. Setup "
    L"aborted.";

std::wstring Prerequisites(std::initializer_list<std::wstring_view> lines) {
    std::vector<std::wstring_view> all = {L"<PREREQUISITES>"};
    all.insert(all.end(), lines);
    std::wstring text = L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n";
    for (auto l : all) text.append(l).append(L"\r\n");
    // The empty <INSTALL> section after the prerequisites means <PROGRAMINFO> and <INSTALL> both
    // exist, so the only fault left is the one in the given lines.
    return text + L"</PREREQUISITES>\r\n<INSTALL>\r\n</INSTALL>\r\n";
}

// Same layout as Prerequisites but for <MISCELLANEOUS>. programInfo replaces NAME:a and may hold
// several lines joined by CRLF, which pushes the section's lines further down.
std::wstring Miscellaneous(std::initializer_list<std::wstring_view> lines,
                           std::wstring_view programInfo = L"NAME:a") {
    std::wstring text = L"<PROGRAMINFO>\r\n";
    text.append(programInfo).append(L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\n");
    for (auto l : lines) text.append(l).append(L"\r\n");
    return text + L"</MISCELLANEOUS>\r\n<INSTALL>\r\n</INSTALL>\r\n";
}

// A block opened on one line and closed `distance` lines further down,
// followed by enough lines that the closing line is never past the end.
std::wstring Block(std::wstring_view opening, std::wstring_view closing, int distance,
                   bool inPrerequisites) {
    std::wstring text = L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n";
    // The chosen section also decides which section the expected missing-closing-line message
    // names.
    text += inPrerequisites ? L"<PREREQUISITES>\r\n" : L"<MISCELLANEOUS>\r\n";
    text.append(opening).append(L"\r\n");
    for (int i = 1; i < distance; ++i) text += L"filler\r\n";
    text.append(closing).append(L"\r\n");
    for (int i = 0; i < 120; ++i) text += L"after\r\n";
    text += inPrerequisites ? L"</PREREQUISITES>\r\n" : L"</MISCELLANEOUS>\r\n";
    return text + L"<INSTALL>\r\n</INSTALL>\r\n";
}

// One fault case: a label, the whole definition text, and the exact message, box and place the
// error must carry.
struct FailureCase {
    const char* what;
    std::wstring text;
    const wchar_t* message;
    // The kind of error box the message is shown in; the MODIFYRIGHTS faults use the one with the
    // application title.
    ErrorBox box;
    std::wstring place;  // how the startup names where the fault is
};

// Every case parses its text through ErrorOf and must end with exit code 2. The place is empty for
// faults not tied to one line, uses its own wording for section-structure faults, and otherwise
// names the line holding the key together with that key.
TEST(DefinitionFailures, EachFaultGivesItsMessageAndExitCode2) {
    const FailureCase cases[] = {
        {"no <INSTALL>", L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n",
         L"Setup Error: The Setup definition file is missing the <PROGRAMINFO> and/or <INSTALL> "
         L"sections.  Setup aborted.",
         ErrorBox::Program, L""},
        {"<INSTALL> never closed", L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\a.exe<TO>x\r\n",
         L"Setup Error: The Setup definition file is missing the <PROGRAMINFO> and/or <INSTALL> "
         L"sections.  Setup aborted.",
         ErrorBox::Program, L"Setup definition line 4: <INSTALL> is not closed: </INSTALL> is missing."},
        {"</PROGRAMINFO> never opened", L"NAME:a\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n</INSTALL>\r\n",
         L"Setup Error: The Setup definition file is missing the <PROGRAMINFO> and/or <INSTALL> "
         L"sections.  Setup aborted.",
         ErrorBox::Program,
         L"Setup definition line 2: </PROGRAMINFO> closes a section that never opened: <PROGRAMINFO> is missing."},
        {"HD: without unit", Prerequisites({L"HD:500"}),
         L"HD: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) "
         L"after number",
         ErrorBox::System, L"Setup definition line 5, key HD:."},
        {"RAM: without unit", Prerequisites({L"RAM:512"}),
         L"RAM: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) "
         L"after number",
         ErrorBox::System, L"Setup definition line 5, key RAM:."},
        {"CPU: without unit", Prerequisites({L"CPU:2.4"}),
         L"CPU: setting must specify M or G (for megahertz or gigahertz) after number",
         ErrorBox::System, L"Setup definition line 5, key CPU:."},
        {"CPU: with a wrong unit", Prerequisites({L"CPU:2400K"}),
         L"CPU: setting must specify M or G (for megahertz or gigahertz) after number",
         ErrorBox::System, L"Setup definition line 5, key CPU:."},
        {"CPUALL: without unit", Prerequisites({L"CPUALL:4"}),
         L"CPUALL: setting must specify M or G (for megahertz or gigahertz) after number",
         ErrorBox::System, L"Setup definition line 5, key CPUALL:."},
        {"VIDEORES: without X", Prerequisites({L"VIDEORES:800*600"}),
         L"VIDEORES: setting must be in format like 800x600, etc.", ErrorBox::System, L"Setup definition line 5, key VIDEORES:."},
        {"DOTNETVERSION:", Prerequisites({L"DOTNETVERSION:2.0"}),
         L"DOTNETVERSION is no longer supported in KVX Setup. Its functionality is implemented "
         L"elsewhere. Please read the Version Changes section of KVX Setup Help for v6.0.",
         ErrorBox::System, L"Setup definition line 5, key DOTNETVERSION:."},
        {"IEVERSION:", Prerequisites({L"IEVERSION:6"}),
         L"IEVERSION is no longer supported in KVX Setup. Its functionality is implemented "
         L"elsewhere. Please read the Version Changes section of KVX Setup Help for v6.0.",
         ErrorBox::System, L"Setup definition line 5, key IEVERSION:."},
        {"FLASHOCXVERSION:", Prerequisites({L"FLASHOCXVERSION:9"}),
         L"FLASHOCXVERSION is no longer supported in KVX Setup. Its functionality is "
         L"implemented elsewhere. Please read the Version Changes section of KVX Setup Help for "
         L"v6.0.",
         ErrorBox::System, L"Setup definition line 5, key FLASHOCXVERSION:."},
        {"GUITYPE: misspelt",
         L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n<GUI>\r\nGUITYPE:WIZZARD\r\n</GUI>\r\n<INSTALL>\r\n</INSTALL>\r\n",
         L"KVXset.dat error: GUITYPE:WIZZARD is not a known GUI type. Use AUTO, CLASSIC, WIZARD or WIZARD1 to "
         L"WIZARD6.",
         ErrorBox::Program, L"Setup definition line 5, key GUITYPE:."},
        {"ADMINBYNONADMINBACKUP: 1", Prerequisites({L"ADMINBYNONADMINBACKUP:1"}),
         L"KVXSet.dat error: The ADMINBYNONADMINBACKUP setting can only be a 0, 2, or 3. See "
         L"help for further info.",
         ErrorBox::System, L"Setup definition line 5, key ADMINBYNONADMINBACKUP:."},
        {"custom prerequisite closed on the 101st line",
         Block(L"CUSTOMPREREQUISITE: Runtime", L"/CUSTOMPREREQUISITE", 101, true),
         L"KVXSET.DAT ERROR: You are missing a closing /CUSTOMPREREQUISITE line in the "
         L"<PREREQUISITES> section.",
         ErrorBox::System, L"Setup definition line 5, key CUSTOMPREREQUISITE:."},
        {"task item closed on the 81st line",
         Block(L"TASKSCHEDULERITEM: CREATE", L"/TASKSCHEDULERITEM", 81, false),
         L"KVXSET.DAT ERROR: You are missing a closing /TASKSCHEDULERITEM line in the "
         L"<MISCELLANEOUS> section.",
         ErrorBox::System, L"Setup definition line 5, key TASKSCHEDULERITEM:."},
        {"permission item closed on the 16th line", Block(L"ACLITEM: FILE", L"/ACLITEM", 16, false),
         L"KVXSET.DAT ERROR: You are missing a closing /ACLITEM line in the <MISCELLANEOUS> "
         L"section.",
         ErrorBox::System, L"Setup definition line 5, key ACLITEM:."},
        {"MODIFYRIGHTS: without <TYPE>",
         Miscellaneous({L"MODIFYRIGHTS: Users <RIGHT>SeServiceLogonRight"}),
         L"KVXset.dat ERROR: You are missing a <TYPE> setting in a MODIFYRIGHTS statement.",
         ErrorBox::SystemWithAppTitle, L"Setup definition line 5, key MODIFYRIGHTS:."},
        {"MODIFYRIGHTS: without <RIGHT>", Miscellaneous({L"MODIFYRIGHTS: Users <TYPE>ADD"}),
         L"KVXset.dat ERROR: You are missing a <RIGHT> setting in a MODIFYRIGHTS statement, or "
         L"the <RIGHT> setting is incorrectly before the <TYPE> setting.",
         ErrorBox::SystemWithAppTitle, L"Setup definition line 5, key MODIFYRIGHTS:."},
        {"MODIFYRIGHTS: <RIGHT> before <TYPE>",
         Miscellaneous({L"MODIFYRIGHTS: Users <RIGHT>SeServiceLogonRight<TYPE>ADD"}),
         L"KVXset.dat ERROR: You are missing a <RIGHT> setting in a MODIFYRIGHTS statement, or "
         L"the <RIGHT> setting is incorrectly before the <TYPE> setting.",
         ErrorBox::SystemWithAppTitle, L"Setup definition line 5, key MODIFYRIGHTS:."},
        {"MODIFYRIGHTS: type neither ADD nor REM",
         Miscellaneous({L"MODIFYRIGHTS: Users <TYPE>GRANT<RIGHT>SeServiceLogonRight"}),
         L"KVXset.dat ERROR: A <RIGHT> setting in a MODIFYRIGHTS statement contains an invalid "
         L"value.",
         ErrorBox::SystemWithAppTitle, L"Setup definition line 5, key MODIFYRIGHTS:."},
        {"permission items without an uninstaller",
         Miscellaneous({L"ACLITEM: FILE", L"ACLOBJECT:<PROGRAMFOLDER>", L"/ACLITEM"},
                       L"NAME:a\r\nUNINSTALLSUPPORT:0"),
         L"KVXSET.DAT ERROR: You must enable Uninstall Support in order to use ACLITEM (Security "
         L"Permissions).",
         ErrorBox::System, L""},
        {"no NAME:", Definition({L"VERSION:1.0"}),
         L"KVXset.dat error: You are missing the required NAME statement in the <PROGRAMINFO> "
         L"section.",
         ErrorBox::Program, L""},
        {"an integer beyond 16 bits", Definition({L"NAME:a", L"UNINSTALLSUPPORT:40000"}),
         kMissingValues, ErrorBox::Program, L"Setup definition line 3, key UNINSTALLSUPPORT:."},
        {"a VIDEORES: number beyond 16 bits", Prerequisites({L"VIDEORES:800x99999"}),
         kMissingValues, ErrorBox::Program, L"Setup definition line 5, key VIDEORES:."},
        {"AUTOKEEPEXTRAFILES: that is not a number", Miscellaneous({L"AUTOKEEPEXTRAFILES:some"}),
         kMissingValues, ErrorBox::Program, L"Setup definition line 5, key AUTOKEEPEXTRAFILES:."},
        {"a block running past the last line",
         L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n</INSTALL>\r\n"
         L"<PREREQUISITES>\r\nCUSTOMPREREQUISITE: x\r\n</PREREQUISITES>\r\n",
         kMissingValues, ErrorBox::Program, L"Setup definition line 7, key CUSTOMPREREQUISITE:."},
        {"a 21st REQUIRES: line",
         [] {
             std::wstring t = L"<PROGRAMINFO>\r\nNAME:a\r\n</PROGRAMINFO>\r\n<PREREQUISITES>\r\n"
                              L"CUSTOMPREREQUISITE: x\r\n";
             for (int i = 1; i <= 21; ++i) t += L"REQUIRES: r" + std::to_wstring(i) + L"\r\n";
             return t + L"/CUSTOMPREREQUISITE\r\n</PREREQUISITES>\r\n<INSTALL>\r\n</INSTALL>\r\n";
         }(),
         kMissingValues, ErrorBox::Program, L"Setup definition line 5, key CUSTOMPREREQUISITE:."},
    };
    for (const auto& c : cases) {
        // Labels every expectation failure in this iteration with the case name, since the texts
        // themselves are long.
        SCOPED_TRACE(c.what);
        const auto error = ErrorOf(c.text);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.exitCode, 2);
        EXPECT_EQ(error.box, c.box);
        // FaultPlace turns the error into the place text, which the table expects to be empty for
        // faults with no place.
        EXPECT_EQ(definition::FaultPlace(error), c.place);
    }
}

// Each text sits one step inside a limit that a failing case crosses. Units are accepted in either
// case. Blocks close 100, 80 and 15 lines below their opening, against 101, 81 and 16 in the
// failing cases. The backup values are 0 and 2, against 1. ACLITEM is accepted without an
// uninstaller when TYPE:PATCH is set.
TEST(DefinitionFailures, ValidFormsAndLimitsAreAccepted) {
    const std::wstring accepted[] = {
        Prerequisites({L"HD:1b", L"RAM:512K", L"CPU:800m", L"CPUALL:3G", L"VIDEORES:800x600",
                       L"ADMINBYNONADMINBACKUP:0", L"ADMINBYNONADMINBACKUP:2"}),
        Block(L"CUSTOMPREREQUISITE: Runtime", L"/CUSTOMPREREQUISITE", 100, true),
        Block(L"TASKSCHEDULERITEM: CREATE", L"/TASKSCHEDULERITEM", 80, false),
        Block(L"ACLITEM: FILE", L"/ACLITEM", 15, false),
        // A patch carries no uninstaller of its own.
        Miscellaneous({L"ACLITEM: FILE", L"/ACLITEM"},
                      L"NAME:a\r\nVERSION:b\r\nTYPE:PATCH\r\nUNINSTALLSUPPORT:0"),
        Miscellaneous({L"MODIFYRIGHTS: Users <TYPE>ADD<RIGHT>SeServiceLogonRight"}),
    };
    // Each text must parse without throwing; the streamed text names the one that fails.
    for (const auto& text : accepted) EXPECT_NO_THROW(definition_test::Parse(text)) << text;
}

// The same definition without NAME: fails in the table above but parses in pass 1, so the NAME
// check does not run in pass 1.
TEST(DefinitionFailures, NameIsRequiredInPass2Only) {
    EXPECT_NO_THROW(definition_test::Parse(Definition({L"VERSION:1.0"}), 1));
}

}  // namespace
