/*
 * Tests how a raw command line is taken apart: the program's own token is removed whatever its
 * quoting, case or folder, companion programs take what follows their name, a named definition
 * file elsewhere moves the source folder, and switches and their values are read out. Each test
 * runs a table or a row of inputs through one function and compares the result with the expected
 * text.
 */
#include <gtest/gtest.h>

#include "base/command_line_text.h"
#include "definition/command_line.h"
#include "definition/language_selection.h"

namespace {

using definition::CommandLineParts;

// One raw command line and the text expected once the program token is gone.
struct StripCase {
    const wchar_t* raw;
    const wchar_t* expected;
};

// The cases expect StripProgramPath to match the token case-insensitively against the given folder
// and the base name Setup, with or without .exe, quoted or not (even with a blank inside), or in a
// relative folder, and to trim blanks around what is left.
TEST(CommandLine, ProgramPathIsRemovedInEverySpelling) {
    const StripCase cases[] = {
        {L"\"C:\\Pkg Dir\\Setup.exe\" /SILENT", L"/SILENT"},
        {L"C:\\Pkg Dir\\Setup.exe /SILENT", L"/SILENT"},  // unquoted, blank inside
        {L"c:\\pkg dir\\SETUP.EXE", L""},
        {L"Setup /PASSIVE", L"/PASSIVE"},
        {L"Setup.exe   /D=C:\\X ", L"/D=C:\\X"},
        {L"..\\other\\Setup.exe /DIAG", L"/DIAG"},
        {L"\"Setup.exe\"", L""},
        {L"/SILENT", L"/SILENT"},  // no program token at all: nothing is lost
    };
    for (const auto& c : cases) {
        // The raw line is streamed on failure so the failing row is named.
        EXPECT_EQ(definition::StripProgramPath(c.raw, L"C:\\Pkg Dir", L"Setup"), c.expected) << c.raw;
    }
}

// Unlike StripProgramPath, ArgumentsAfterProgramName keeps the separator after the name, a blank
// or a tab, and an unclosed quote leaves nothing, as an empty line does.
TEST(CommandLine, CompanionsFindTheirArgumentsAfterTheirOwnName) {
    const StripCase cases[] = {
        {L"\"C:\\Pro gram\\u.exe\" /AUTO x", L" /AUTO x"},
        {L"C:\\P\\u.exe\t/AUTO", L"\t/AUTO"},
        {L"u.exe", L""},
        {L"\"C:\\unclosed /AUTO", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(base::ArgumentsAfterProgramName(c.raw), c.expected) << c.raw;
}

TEST(CommandLine, NamedDefinitionElsewhereBecomesTheSourceFolder) {
    // A KVXset.dat token in another folder makes that folder the source, and the starting folder
    // is kept as launcherFolder.
    definition::CommandLineParts p = definition::SplitCommandLine(L"C:\\Other\\KVXset.dat /SILENT", L"C:\\Pkg");
    EXPECT_EQ(p.sourceFolder, L"C:\\Other");
    EXPECT_EQ(p.commandLine, L"/SILENT");
    EXPECT_EQ(p.launcherFolder, L"C:\\Pkg");
    EXPECT_TRUE(p.namedDefinition);

    // The doubled backslash and the case of the file name do not matter, and the folder comes back
    // without a trailing backslash.
    p = definition::SplitCommandLine(L"\"C:\\With Blank\\\\kvxset.DAT\"", L"C:\\Pkg");
    EXPECT_EQ(p.sourceFolder, L"C:\\With Blank");
    EXPECT_EQ(p.commandLine, L"");

    // Without a named definition the start folder is the source and launcherFolder stays empty.
    p = definition::SplitCommandLine(L"/PASSIVE /SHOWLOG", L"C:\\Pkg");
    EXPECT_EQ(p.sourceFolder, L"C:\\Pkg");
    EXPECT_EQ(p.commandLine, L"/PASSIVE /SHOWLOG");
    EXPECT_EQ(p.launcherFolder, L"");
    EXPECT_FALSE(p.namedDefinition);
}

// HasSwitch finds a switch as a case-insensitive substring anywhere, even inside a path or at the
// start of a longer word, while IsDiagnosticRun wants the whole line to be /DIAG alone, with no
// blank before it and no switch after it.
TEST(CommandLine, SwitchesAreSubstringsButDiagnosticRunIsExact) {
    EXPECT_TRUE(definition::HasSwitch(L"/datdiag2", L"/DATDIAG"));
    EXPECT_TRUE(definition::HasSwitch(L"C:\\x\\/silent\\KVXset.dat", L"/SILENT"));  // inside a path too
    EXPECT_FALSE(definition::HasSwitch(L"/SILEN", L"/SILENT"));
    EXPECT_TRUE(definition::IsDiagnosticRun(L"/diag"));
    EXPECT_FALSE(definition::IsDiagnosticRun(L"/DIAG /SHOWLOG"));
    EXPECT_FALSE(definition::IsDiagnosticRun(L" /DIAG"));
}

TEST(CommandLine, SwitchValues) {
    // LangForceValue gives nothing when the switch is absent, and value_or turns that into an
    // empty string for the compare.
    EXPECT_EQ(definition::LangForceValue(L"/LANGFORCE:German /SILENT").value_or(L""), L"German");
    // The blank after the colon is dropped and the value runs to the end, blanks and brackets
    // included.
    EXPECT_EQ(definition::LangForceValue(L"/langforce: CHINESE (SIMPLIFIED)").value_or(L""), L"CHINESE (SIMPLIFIED)");
    EXPECT_EQ(definition::LangForceValue(L"/SILENT").value_or(L""), L"");
    // Quotes around the switch or around the name, as a shortcut or a
    // script writes a name with blanks.
    EXPECT_EQ(definition::LangForceValue(L"\"/LANGFORCE:CHINESE (SIMPLIFIED)\" /SILENT").value_or(L""), L"CHINESE (SIMPLIFIED)");
    EXPECT_EQ(definition::LangForceValue(L"/LANGFORCE:\"CHINESE (SIMPLIFIED)\" /SILENT").value_or(L""), L"CHINESE (SIMPLIFIED)");
    EXPECT_EQ(definition::LangForceValue(L"/LANGFORCE: \"German\"").value_or(L""), L"German");
    EXPECT_EQ(definition::InstallFolderValue(L"/D=\"C:\\a/b c\" /SILENT"), L"C:\\a/b c");
    // Unquoted, the value runs up to the next switch and is trimmed, so a blank inside the folder
    // survives.
    EXPECT_EQ(definition::InstallFolderValue(L"/SILENT /D= C:\\a b /NORESTART"), L"C:\\a b");
    // Unquoted, a forward slash starts a new switch, so /y is cut off, while inside quotes it
    // stays.
    EXPECT_EQ(definition::InstallFolderValue(L"/D=C:\\x/y"), L"C:\\x");
    // The quote forms scripts write, and a stray quote at the end.
    EXPECT_EQ(definition::InstallFolderValue(L"/SILENT \"/D=C:\\x y\" /NORESTART"), L"C:\\x y");
    EXPECT_EQ(definition::InstallFolderValue(L"/SILENT /D=C:\\x y\""), L"C:\\x y");
    EXPECT_EQ(definition::InstallFolderValue(L"/SILENT"), L"");
}

}  // namespace
