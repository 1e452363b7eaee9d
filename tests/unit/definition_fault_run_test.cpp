// Faults in a setup definition, run in this process: each ends the run
// with exit code 2 and its exact message before anything changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "in_process_run.h"

namespace {

const std::wstring kProgramInfo = L"<PROGRAMINFO>\r\nNAME:Startup Probe Faults\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n";
// Installs the app.exe that every package writes, so the only fault in each definition is the one
// its case adds.
const std::wstring kInstall = L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";

// Puts the extra sections between the fixed <PROGRAMINFO> and <INSTALL> blocks.
std::wstring Definition(const std::wstring& extra = L"") { return kProgramInfo + extra + kInstall; }

// Blocks must close within a number of lines; these fill past that limit.
std::wstring Filler(int lines) {
    // Plain filler lines with no closing line among them; the count sets how far the section runs
    // past the block's opening.
    std::wstring out;
    for (int i = 0; i < lines; ++i) out += L"; note\r\n";
    return out;
}

struct FaultCase {
    // Used both as the package name and, narrowed to plain characters, as the test's name.
    const wchar_t* name;
    std::wstring definition;
    const wchar_t* message;
    // Where the fault is, shown after the message when the parser knows it.
    std::wstring place = L"";
};

// Parameterised fixture; each FaultCase in the table below runs once as its own named test.
class DefinitionFault : public ::testing::TestWithParam<FaultCase> {};

// A silent run ends with exit code 2 before anything changes, and its report
// names the fault and, where the parser knows it, its place.
TEST_P(DefinitionFault, EndsWithCodeTwoAndItsExactMessage) {
    const FaultCase& c = GetParam();
    // Builds a package named after the case, with a two-byte app.exe and the case's definition.
    in_process::Package pkg(c.name);
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.WriteDefinition(c.definition);
    EXPECT_EQ(pkg.Run(L"/SILENT"), 2);
    const std::vector<std::wstring> report = pkg.SilentReport();
    ASSERT_FALSE(report.empty());
    // The parentheses build a std::wstring first. Adding L" " directly to the const wchar_t*
    // message would add two pointers, which does not compile.
    EXPECT_EQ(report.front(), c.place.empty() ? std::wstring(c.message) : c.message + (L" " + c.place));
}

// Opening and closing tags for the two sections that the block and key faults go into.
const std::wstring kPrereq = L"<PREREQUISITES>\r\n";
const std::wstring kPrereqEnd = L"</PREREQUISITES>\r\n";
const std::wstring kMisc = L"<MISCELLANEOUS>\r\n";
const std::wstring kMiscEnd = L"</MISCELLANEOUS>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, DefinitionFault,
    ::testing::Values(
        FaultCase{L"hd", Definition(kPrereq + L"HD:500\r\n" + kPrereqEnd),
                  L"HD: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) after number", L"Setup definition line 6, key HD:."},
        FaultCase{L"ram", Definition(kPrereq + L"RAM:512\r\n" + kPrereqEnd),
                  L"RAM: setting must specify B,K,M, or G (for bytes, kilobytes, megabytes, gigabytes) after number", L"Setup definition line 6, key RAM:."},
        FaultCase{L"cpu", Definition(kPrereq + L"CPU:800\r\n" + kPrereqEnd),
                  L"CPU: setting must specify M or G (for megahertz or gigahertz) after number", L"Setup definition line 6, key CPU:."},
        FaultCase{L"cpuall", Definition(kPrereq + L"CPUALL:2\r\n" + kPrereqEnd),
                  L"CPUALL: setting must specify M or G (for megahertz or gigahertz) after number", L"Setup definition line 6, key CPUALL:."},
        FaultCase{L"videores", Definition(kPrereq + L"VIDEORES:800-600\r\n" + kPrereqEnd),
                  L"VIDEORES: setting must be in format like 800x600, etc.", L"Setup definition line 6, key VIDEORES:."},
        FaultCase{L"dotnet", Definition(kPrereq + L"DOTNETVERSION:2.0\r\n" + kPrereqEnd),
                  L"DOTNETVERSION is no longer supported in KVX Setup. Its functionality is implemented elsewhere. Please read the Version Changes section of KVX Setup Help for v6.0.", L"Setup definition line 6, key DOTNETVERSION:."},
        FaultCase{L"backup", Definition(kPrereq + L"ADMINBYNONADMINBACKUP:1\r\n" + kPrereqEnd),
                  L"KVXSet.dat error: The ADMINBYNONADMINBACKUP setting can only be a 0, 2, or 3. See help for further info.", L"Setup definition line 6, key ADMINBYNONADMINBACKUP:."},
        FaultCase{L"prereqblock", Definition(kPrereq + L"CUSTOMPREREQUISITE:Runtime\r\nFILE:x.dll\r\n" + Filler(101) + kPrereqEnd),
                  L"KVXSET.DAT ERROR: You are missing a closing /CUSTOMPREREQUISITE line in the <PREREQUISITES> section.", L"Setup definition line 6, key CUSTOMPREREQUISITE:."},
        FaultCase{L"taskblock", Definition(kMisc + L"TASKSCHEDULERITEM:Nightly\r\nNAME:x\r\n" + Filler(81) + kMiscEnd),
                  L"KVXSET.DAT ERROR: You are missing a closing /TASKSCHEDULERITEM line in the <MISCELLANEOUS> section.", L"Setup definition line 6, key TASKSCHEDULERITEM:."},
        FaultCase{L"aclblock", Definition(kMisc + L"ACLITEM:Data\r\nACLOBJECT:x\r\n" + Filler(16) + kMiscEnd),
                  L"KVXSET.DAT ERROR: You are missing a closing /ACLITEM line in the <MISCELLANEOUS> section.", L"Setup definition line 6, key ACLITEM:."},
        FaultCase{L"rightsnotype", Definition(kMisc + L"MODIFYRIGHTS:Users<RIGHT>SeServiceLogonRight\r\n" + kMiscEnd),
                  L"KVXset.dat ERROR: You are missing a <TYPE> setting in a MODIFYRIGHTS statement.", L"Setup definition line 6, key MODIFYRIGHTS:."},
        FaultCase{L"rightsnoright", Definition(kMisc + L"MODIFYRIGHTS:Users<TYPE>ADD\r\n" + kMiscEnd),
                  L"KVXset.dat ERROR: You are missing a <RIGHT> setting in a MODIFYRIGHTS statement, or the <RIGHT> setting is incorrectly before the <TYPE> setting.", L"Setup definition line 6, key MODIFYRIGHTS:."},
        FaultCase{L"rightsbadtype", Definition(kMisc + L"MODIFYRIGHTS:Users<TYPE>SET<RIGHT>SeServiceLogonRight\r\n" + kMiscEnd),
                  L"KVXset.dat ERROR: A <RIGHT> setting in a MODIFYRIGHTS statement contains an invalid value.", L"Setup definition line 6, key MODIFYRIGHTS:."},
        FaultCase{L"noname", L"<PROGRAMINFO>\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n" + kInstall,
                  L"KVXset.dat error: You are missing the required NAME statement in the <PROGRAMINFO> section."},
        FaultCase{L"systemwildcard",
                  kProgramInfo + L"<INSTALL>\r\n\\lib\\*.dll<TO>C:\\windows\\system32\r\n</INSTALL>\r\n",
                  L"KVXset.dat error: You cannot use multi-file copy lines (i.e. *.*) with files going into the "
                  L"System folder.  You must list any System files one by one.",
                  L"Setup definition line 6."},
        FaultCase{L"keep11",
                  Definition(L"<UNINSTALLFILES>\r\n" + [] {
                      // Builds the 11 KEEP: lines data1.db to data11.db.
                      std::wstring keep;
                      for (int i = 1; i <= 11; ++i) keep += L"KEEP:<PROGRAMFOLDER>\\data" + std::to_wstring(i) + L".db\r\n";
                      return keep;
                  }() + L"</UNINSTALLFILES>\r\n"),
                  L"KVXset.dat error: You either specified too many KEEP: statements or tried to use a "
                  L"*.something wildcard on a KEEP: item in <UNINSTALLFILES>. You are limited to 10 files to "
                  L"not be uninstalled and you cannot use wildcards on any such statements."},
        FaultCase{L"nofileline", kProgramInfo + L"UNINSTALLSUPPORT:0\r\n<INSTALL>\r\n</INSTALL>\r\n",
                  L"Setup Error: The Setup definition file is missing some of the values it needs. Setup aborted."}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
        // Test names must be narrow strings. The case names here are plain ASCII, so casting each
        // wide character keeps them as written.
        std::string name;
        for (const wchar_t* p = param.param.name; *p; ++p) name += static_cast<char>(*p);
        return name;
    });

}  // namespace
