// The package check on the mistakes package authors make: each is named
// with its line, and only those that stop Setup.exe are fatal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "definition/definition_check.h"

namespace definition {
// How a problem shows in a failed expectation.
void PrintTo(const CheckProblem& p, std::ostream* out) {
    *out << "line " << p.line << (p.fatal ? " error: " : " warning: ") << testing::PrintToString(p.text);
}
}  // namespace definition

namespace {

using definition::CheckDefinition;
using definition::CheckProblem;

const std::wstring kFolder = L"C:\\pkg";

std::vector<CheckProblem> Check(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    const std::set<std::wstring> files = {L"C:\\pkg\\app.exe", L"C:\\pkg\\docs"};
    return CheckDefinition(text, kFolder, [&files](const std::wstring& path, bool) { return files.count(path) > 0; });
}

struct Case {
    const char* what;
    std::vector<std::wstring> lines;
    std::vector<CheckProblem> expected;
};

TEST(DefinitionCheck, NamesEachMistakeWithItsLine) {
    const std::wstring info = L"<PROGRAMINFO>";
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
         {{9, L"unknown key DISKSPACE: in <PREREQUISITES>: Setup.exe ignores it", false},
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

}  // namespace
