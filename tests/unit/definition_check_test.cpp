// The package check on the mistakes package authors make: each is named
// with its line, and only those that stop Setup.exe are fatal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "definition/definition_check.h"
#include "../shared/author_mistakes.h"

namespace definition {
// How a problem shows in a failed expectation.
void PrintTo(const CheckProblem& p, std::ostream* out) {
    *out << "line " << p.line << (p.fatal ? " error: " : " warning: ") << testing::PrintToString(p.text);
}
}  // namespace definition

namespace {

using definition::CheckDefinition;
using definition::CheckProblem;

// The package folder the definition is checked against; a payload source such as \app.exe resolves
// to C:\pkg\app.exe.
const std::wstring kFolder = L"C:\\pkg";

std::vector<CheckProblem> Check(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    const std::set<std::wstring> files = {L"C:\\pkg\\app.exe", L"C:\\pkg\\docs"};
    return CheckDefinition(text, kFolder, [&files](const std::wstring& path, bool) { return files.count(path) > 0; });
}

// One named definition and the exact list of problems it must give, in order.
struct Case {
    const char* what;
    std::vector<std::wstring> lines;
    std::vector<CheckProblem> expected;
};

// Each case compares the whole problem list, so an extra warning fails as surely as a missing one,
// and SCOPED_TRACE names the case in the failure.
TEST(DefinitionCheck, NamesEachMistakeWithItsLine) {
    const std::wstring info = L"<PROGRAMINFO>";
    // From the cases: unknown keys are warnings naming their key and section, CUSTOMPREREQUISITE:
    // blocks included, while ACLITEM: sub-keys are accepted; missing payload files and folders are
    // fatal unless ERRORGENERATE:0 lets Setup go on, which turns them into a warning naming exit
    // code 39; errors from the parsers Setup runs keep their own wording; an open section is
    // blamed on its opening line; and a <WINDOWSFOLDER> source raises nothing although it is not
    // in the set.
    const std::vector<Case> cases = {
        {"a sound definition",
         {info, L"NAME:Probe", L"VERSION:1.0", L"</PROGRAMINFO>", L"<INSTALL>", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe",
          L"\\docs\\*.*<TO><PROGRAMFOLDER>\\docs", L"<WINDOWSFOLDER>\\x.dll<TO><PROGRAMFOLDER>\\x.dll", L"</INSTALL>"},
         {}},
        {"a misspelt key is read by nobody",
         {info, L"NAME:Probe", L"VERSON:1.0", L"</PROGRAMINFO>", L"<GUI>", L"DESKTOPCHECKVISIBLE:1", L"DESKTOPCHEKVALUE:0",
          L"</GUI>", L"<INSTALL>", L"</INSTALL>"},
         {{3, L"unknown key VERSON: in <PROGRAMINFO>: Setup.exe ignores it", false},
          {7, L"unknown key DESKTOPCHEKVALUE: in <GUI>: Setup.exe ignores it", false}}},
        {"misspelt keys beside blocks whose own lines hold keys",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<PREREQUISITES>", L"RAM:64M", L"CUSTOMPREREQUISITE:Runtime",
          L"PREREQNAME:Runtime", L"/CUSTOMPREREQUISITE", L"DISKSPACE:1M", L"</PREREQUISITES>", L"<MISCELLANEOUS>",
          L"ACLITEM:Data", L"ACLOBJECT:<PROGRAMFOLDER>", L"ACLWHEN:INSTALL", L"/ACLITEM", L"RESTOREPONT:1",
          L"</MISCELLANEOUS>", L"<INSTALL>", L"</INSTALL>"},
         {{7, L"unknown key PREREQNAME: in CUSTOMPREREQUISITE:: Setup.exe ignores it", false},
          {9, L"unknown key DISKSPACE: in <PREREQUISITES>: Setup.exe ignores it", false},
          {16, L"unknown key RESTOREPONT: in <MISCELLANEOUS>: Setup.exe ignores it", false}}},
        {"a payload file that is not in the package",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe",
          L"\\lib\\missing.dll<TO><PROGRAMFOLDER>\\missing.dll", L"\\data<RECURSIVE><TO><PROGRAMFOLDER>\\data",
          L"</INSTALL>"},
         {{6, L"payload file not found: C:\\pkg\\lib\\missing.dll", true},
          {7, L"payload folder not found: C:\\pkg\\data", true}}},
        {"a file line's mode beyond the integer range, read by the item parser Setup.exe runs",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>", L"ERRORGENERATE:99999",
          L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe", L"</INSTALL>"},
         {{5, L"Setup Error: The Setup definition file is missing some of the values it needs. Setup aborted.", true}}},
        {"an item allowed to fail may be missing",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>", L"ERRORGENERATE:0",
          L"\\optional.txt<TO><PROGRAMFOLDER>\\optional.txt", L"</INSTALL>"},
         {{6,
           L"payload file not found: C:\\pkg\\optional.txt (its error mode lets Setup.exe go on without it, ending "
           L"with exit code 39)",
           false}}},
        {"a one-line start-up message is no open block",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<GUI>", L"MSGONSTARTUP:Close Probe first.", L"</GUI>", L"<INSTALL>",
          L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe", L"</INSTALL>"},
         {}},
        {"a shortcut name and a shortcut subfolder that lead out of their folders",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe", L"</INSTALL>",
          L"<LINKS>", L"<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>..\\..\\..\\..\\windows\\evil-lnk",
          L"</LINKS>"},
         {{8,
           L"KVXset.dat error: A shortcut in <LINKS> leads out of its folder. Its <NAME> and the subfolder after its "
           L"location keyword may not hold \"..\", a drive, a leading backslash or a forward slash. (key <NAME>)",
           true}}},
        {"a section left open",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe"},
         {{4, L"<INSTALL> is not closed: </INSTALL> is missing", true}}},
        {"a misspelt GUI type",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<GUI>", L"DESKTOPCHECKVISIBLE:1", L"GUITYPE:WIZZARD", L"</GUI>",
          L"<INSTALL>", L"</INSTALL>"},
         {{6, L"KVXset.dat error: GUITYPE:WIZZARD is not a known GUI type. Use AUTO, CLASSIC, WIZARD or WIZARD1 to "
              L"WIZARD6.",
           true}}},
        {"a setting without its unit, found by the parser Setup.exe runs",
         {info, L"NAME:Probe", L"</PROGRAMINFO>", L"<PREREQUISITES>", L"RAM:64M", L"HD:500", L"</PREREQUISITES>",
          L"<INSTALL>", L"</INSTALL>"},
         {{6,
           L"HD: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) after number",
           true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Check(c.lines), c.expected);
    }
}

// A file target or a shortcut folder that is not a full path would land in
// whatever folder Setup.exe was started from.  Line 6 is the file line under
// test, line 9 the shortcut line.
TEST(DefinitionCheck, NamesItemPathsThatDependOnWhereSetupStarts) {
    // Each row places one target in the second file line and one location in the shortcut line;
    // everything else is sound, so at most one problem may appear. From the rows: a target needs a
    // drive with a backslash, a share or a known folder tag, while C:app.exe, a bare name, a
    // leading backslash, <ROOTDRIVE> without a backslash and unknown tags fail, and <FLAGS> is
    // left out of the named path. A location must be a location word, optionally with a subfolder,
    // or a full path.
    const struct {
        const wchar_t* target;    // after "\app.exe<TO>"
        const wchar_t* location;  // between "<LOCATION>" and "<NAME>"
        int line;                 // of the one error; 0 for none
        const wchar_t* says;
    } cases[] = {
        {L"README.txt", L"DESKTOPALL", 6, L"The install target README.txt is not a full path"},
        {L"\\files\\README.txt", L"DESKTOPALL", 6, L"The install target \\files\\README.txt is not a full path"},
        {L"app.exe<FLAGS>overwrite", L"DESKTOPALL", 6, L"The install target app.exe is not a full path"},
        {L"", L"DESKTOPALL", 6, L"is not a full path"},
        {L"C:app.exe", L"DESKTOPALL", 6, L"The install target C:app.exe is not a full path"},
        {L"<ROOTDRIVE>app.exe", L"DESKTOPALL", 6, L"is not a full path"},
        {L"<CURRENTUSER>\\app.exe", L"DESKTOPALL", 6, L"is not a full path"},
        {L"<PROGRAMFOLDR>\\app.exe", L"DESKTOPALL", 6, L"<PROGRAMFOLDR> in the install target"},
        {L"<&H99>\\app.exe", L"DESKTOPALL", 6, L"<&H99> in the install target"},
        {L"<PROGRAMFOLDER>\\<FUNCTION:DATESTAMP>.log", L"DESKTOPALL", 6, L"<FUNCTION:DATESTAMP> in the install target"},
        {L"<PROGRAMFOLDER>\\app.exe", L"DESKTOPAL", 9, L"The shortcut location DESKTOPAL is neither a location word"},
        {L"<PROGRAMFOLDER>\\app.exe", L"DESKTOP", 9, L"The shortcut location DESKTOP is neither"},
        {L"<PROGRAMFOLDER>\\app.exe", L"Tools\\Probe", 9, L"The shortcut location Tools\\Probe is neither"},
        {L"<PROGRAMFOLDER>\\app.exe", L"", 9, L"is neither a location word"},
        // The folder the user chooses is known to file targets only.
        {L"<PROGRAMFOLDER>\\app.exe", L"<PROGRAMFOLDER>\\Links", 9, L"<PROGRAMFOLDER> in the shortcut location"},
        {L"<PROGRAMFOLDER>\\app.exe", L"<&H99>", 9, L"<&H99> in the shortcut location"},
        // Sound ones, some only known at run time.
        {L"<PROGRAMFOLDER>", L"PROGRAMSUSER\\Tools", 0, L""},
        {L"<PROGRAMFOLDER>\\sub\\app.exe<NOREG>", L"<&H1A>\\Probe", 0, L""},
        {L"C:\\Tools\\app.exe", L"C:\\Links", 0, L""},
        {L"\\\\server\\share\\app.exe", L"<&H19>", 0, L""},
        {L"<&H1A>\\Probe\\app.exe", L"STARTUPUSER", 0, L""},
        {L"<REGVAL:HKEY_CURRENT_USER\\Software\\Probe\\Folder|C:\\Probe>\\app.exe", L"DESKTOPUSER", 0, L""},
        {L"<%APPDATA%>\\app.exe", L"<%USERPROFILE%>\\Links", 0, L""},
        {L"<&H%LOCALAPPDATA%>\\app.exe", L"STARTMENUALL", 0, L""},
        {L"<ROOTDRIVE>\\Probe\\app.exe", L"<ROOTDRIVE>\\Links", 0, L""},
        {L"<UPGRADEFOLDER>\\app.exe", L"PROGRAMSALL", 0, L""},
        {L"<SYSTEMFOLDER32BIT>\\app.exe", L"<WINDOWSFOLDER>\\Links", 0, L""},
        {L"<PROGRAMFOLDER>\\log-<FUNCTION:DATESTD>.txt", L"DESKTOPUSER\\<CURRENTUSER>", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.target) + L" / " + c.location));
        const std::vector<CheckProblem> problems =
            Check({L"<PROGRAMINFO>", L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>",
                   L"\\app.exe<TO><PROGRAMFOLDER>\\main\\app.exe", std::wstring(L"\\app.exe<TO>") + c.target,
                   L"</INSTALL>", L"<LINKS>", std::wstring(L"<PROGRAMFOLDER>\\main\\app.exe<LOCATION>") + c.location + L"<NAME>Probe", L"</LINKS>"});
        // A sound row must give no problem at all, warnings included.
        if (c.line == 0) {
            EXPECT_EQ(problems, std::vector<CheckProblem>{});
            continue;
        }
        // Otherwise exactly one fatal problem is allowed, on the given line, whose text holds the
        // row's fragment; only the fragment is matched, not the whole message.
        ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_TRUE(problems[0].fatal);
        EXPECT_NE(problems[0].text.find(c.says), std::wstring::npos) << testing::PrintToString(problems[0]);
    }
}

// Each mistake of the shared table is named on its line, and only there.
TEST(DefinitionCheck, NamesEveryLineSetupWouldSkipOrReadOtherwise) {
    // Each entry of the shared table gives a definition, the line to blame (0 for none), whether
    // the problem is fatal and a fragment of its text.
    for (const mistakes::AuthorMistake& c : mistakes::AuthorMistakes()) {
        SCOPED_TRACE(c.what);
        const std::vector<CheckProblem> problems = Check(mistakes::DefinitionOf(c));
        if (c.line == 0) {
            EXPECT_EQ(problems, std::vector<CheckProblem>{});
            continue;
        }
        // Further problems pass only if they sit on the same line, and for a non-fatal entry none
        // of them may be fatal.
        bool named = false;
        for (const CheckProblem& p : problems) {
            if (p.line == c.line && p.fatal == c.fatal && p.text.find(c.says) != std::wstring::npos) {
                named = true;
            } else {
                EXPECT_EQ(p.line, c.line) << "another line blamed";
            }
            if (!c.fatal) {
                EXPECT_FALSE(p.fatal) << "a doubtful line is refused";
            }
        }
        EXPECT_TRUE(named) << testing::PrintToString(problems);
    }
}

TEST(DefinitionCheck, NamesATargetWrittenTwiceAsADoubt) {
    const std::vector<CheckProblem> problems =
        Check({L"<PROGRAMINFO>", L"NAME:Probe", L"VERSION:1.0", L"</PROGRAMINFO>", L"<INSTALL>",
               L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe", L"\\docs\\*.*<TO><PROGRAMFOLDER>\\docs",
               L"\\app.exe<TO><PROGRAMFOLDER>\\APP.exe<FLAGS>overwrite", L"</INSTALL>"});
    ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
    EXPECT_EQ(problems[0], (CheckProblem{8, L"the install target <PROGRAMFOLDER>\\APP.exe is written by line 6 as well; "
                                            L"this line's file replaces that one", false}));
}

}  // namespace
