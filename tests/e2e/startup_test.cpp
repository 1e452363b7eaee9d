// Start-up as a user or a deployment script sees it: exit codes, the
// messages shown, and the silent error report.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

const std::wstring kProgramInfo = L"<PROGRAMINFO>\r\nNAME:Startup Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n";
const std::wstring kInstall = L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";

std::wstring Definition(const std::wstring& extra = L"") { return kProgramInfo + extra + kInstall; }

// Blocks must close within a number of lines; these fill past that limit.
std::wstring Filler(int lines) {
    std::wstring out;
    for (int i = 0; i < lines; ++i) out += L"; note\r\n";
    return out;
}

TEST(Startup, MissingDefinitionEndsWithCodeOne) {
    Package pkg(L"nodef");
    auto r = pkg.run(L"/SILENT");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1u);
    auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE((*report)[0].find(L"could not access one or more of the files"), std::wstring::npos);
    EXPECT_EQ((*report)[1], L"ENGLISH");
    EXPECT_TRUE(r.dialogTexts.empty());
}

// A definition left loose beside Setup.exe without its flag file is not
// read; the message says so after the usual text.
TEST(Startup, LooseDefinitionWithoutItsFlagFileIsNamed) {
    Package pkg(L"looseflag");
    pkg.writeDefinition(kProgramInfo);
    ::DeleteFileW(pkg.path(L"bp-kvxsetflag.dat").c_str());
    auto r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 1u);
    auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)[0].rfind(L"Setup Error! This setup program could not access one or more of the files", 0), 0u);
    EXPECT_NE((*report)[0].find(L"KVXset.dat lies beside Setup.exe without the flag file bp-kvxsetflag.dat."),
              std::wstring::npos)
        << testing::PrintToString((*report)[0]);
}

TEST(Startup, MissingInstallSectionShowsItsMessageOrReportsIt) {
    const std::wstring message =
        L"Setup Error: The Setup definition file is missing the <PROGRAMINFO> and/or <INSTALL> "
        L"sections.  Setup aborted.";
    Package pkg(L"noinstall");
    pkg.writeDefinition(kProgramInfo);

    auto interactive = pkg.run(L"");
    EXPECT_EQ(interactive.exitCode, 2u);
    ASSERT_EQ(interactive.dialogTexts.size(), 1u);
    EXPECT_EQ(interactive.dialogTexts[0], message);
    EXPECT_EQ(interactive.dialogTitles[0], L"Notice");

    auto silent = pkg.run(L"/SILENT");
    EXPECT_EQ(silent.exitCode, 2u);
    EXPECT_TRUE(silent.dialogTexts.empty());
    auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    ASSERT_EQ(report->size(), 4u);
    EXPECT_EQ((*report)[0], message);
    EXPECT_EQ((*report)[2], L"");
    EXPECT_EQ((*report)[3], message);
}

struct FaultCase {
    const wchar_t* name;
    std::wstring definition;
    const wchar_t* message;
    // Where the fault is, shown after the message when the parser knows it.
    std::wstring place = L"";
};

class DefinitionFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DefinitionFault, EndsWithCodeTwoAndItsExactMessage) {
    const FaultCase& c = GetParam();
    Package pkg(c.name);
    // A product no other test installs: an installed version is found before
    // the items are read, and would end the run first.
    std::wstring definition = c.definition;
    const std::size_t name = definition.find(L"NAME:Startup Probe");
    if (name != std::wstring::npos) definition.insert(name + 18, L" Faults");
    pkg.writeDefinition(definition);
    auto r = pkg.run(L"");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2u);
    ASSERT_FALSE(r.dialogTexts.empty());
    EXPECT_EQ(r.dialogTexts.back(), c.place.empty() ? c.message : c.message + (L"\r\n\r\n" + c.place));
}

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
        std::string name;
        for (const wchar_t* p = param.param.name; *p; ++p) name += static_cast<char>(*p);
        return name;
    });

TEST(Startup, ValidDefinitionRunsSilentlyToTheEnd) {
    Package pkg(L"valid");
    pkg.writeDefinition(Definition());
    auto r = pkg.run(L"/SILENT");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty());
    EXPECT_FALSE(pkg.silentErrorReport().has_value());
}

TEST(Startup, LfOnlyDefinitionWithoutFinalLineEndIsAccepted) {
    Package pkg(L"lfonly");
    pkg.writeDefinition(L"<PROGRAMINFO>\nNAME:Lf Probe\n</PROGRAMINFO>\n<INSTALL>\n\\a.exe<TO><PROGRAMFOLDER>\\a.exe\n</INSTALL>");
    auto r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(pkg.silentErrorReport().has_value());
}

TEST(Startup, DefinitionNamedOnTheCommandLineMovesTheSourceFolder) {
    Package pkg(L"launcher");
    // Beside the program lies a broken definition; the named one is valid.
    pkg.writeDefinition(kProgramInfo);
    pkg.writeFile(L"other\\bp-kvxsetflag.dat", "");
    pkg.writeFile(L"other\\a.exe", "MZ stand-in application");
    pkg.writeFile(L"other\\KVXset.dat",
                  "<PROGRAMINFO>\r\nNAME:Elsewhere\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\a.exe<TO><PROGRAMFOLDER>\\a.exe\r\n</INSTALL>\r\n");
    auto r = pkg.run(L"\"" + pkg.path(L"other\\KVXset.dat") + L"\" /SILENT");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty());

    // The same with a broken named definition: its error, reported silently.
    pkg.writeFile(L"other\\KVXset.dat", "<PROGRAMINFO>\r\nNAME:Elsewhere\r\n</PROGRAMINFO>\r\n");
    r = pkg.run(L"\"" + pkg.path(L"other\\KVXset.dat") + L"\" /SILENT");
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_TRUE(r.dialogTexts.empty());
    EXPECT_TRUE(pkg.silentErrorReport().has_value());
}

TEST(Startup, DefinitionIsFoundWhateverTheWorkingFolder) {
    Package pkg(L"cwd");
    // A name of its own: the entry of another test's "Startup Probe 1.0" in
    // the same prefix would make this one "already installed".
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Working Folder Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n" + kInstall);
    auto r = pkg.runProgram(pkg.path(L"Setup.exe"), L"/SILENT", L"C:\\");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(pkg.silentErrorReport().has_value());
}

TEST(Startup, LooseDefinitionNeedsTheBuildersFlagFile) {
    Package pkg(L"noflag");
    pkg.writeDefinition(Definition());
    ::DeleteFileW(pkg.path(L"bp-kvxsetflag.dat").c_str());
    auto r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 1u);
}

TEST(Startup, SilentReportKeepsOnlyTheLastFailure) {
    Package pkg(L"twofailures");
    EXPECT_EQ(pkg.run(L"/SILENT").exitCode, 1u);  // no definition yet
    pkg.writeDefinition(kProgramInfo);             // no <INSTALL>
    EXPECT_EQ(pkg.run(L"/SILENT").exitCode, 2u);
    auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    ASSERT_EQ(report->size(), 4u);
    EXPECT_NE((*report)[0].find(L"missing the <PROGRAMINFO> and/or <INSTALL> sections"), std::wstring::npos);
}

// A package copied without a file its definition names goes no further than
// reading the definition: no screen, nothing installed, and every message
// names what is missing after the usual text.
TEST(Startup, PackageWithoutAFileItNamesIsRefusedBeforeAnythingHappens) {
    const std::wstring usual =
        L"Setup Error! This setup program could not access one or more of the files it needed. If you received "
        L"this program as a .ZIP file, make sure you EXTRACT all of the files to the same folder before running "
        L"Setup.";
    struct Case {
        const wchar_t* name;
        std::wstring installLines;
        std::wstring arguments;
        DWORD exitCode;
        std::vector<std::wstring> named;  // relative to the package folder, with their definition lines
    } const cases[] = {
        {L"payload-file", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n\\bin\\tool.exe<TO><PROGRAMFOLDER>\\tool.exe\r\n",
         L"/SILENT", 1, {L"\\bin\\tool.exe (setup definition line 9)"}},
        {L"payload-folders",
         L"\\data\\*.*<TO><PROGRAMFOLDER>\\data\r\n\\media<RECURSIVE><TO><PROGRAMFOLDER>\\media\r\n", L"/SILENT", 1,
         {L"\\data (folder, setup definition line 8)", L"\\media (folder, setup definition line 9)"}},
        {L"payload-wizard", L"\\bin\\tool.exe<TO><PROGRAMFOLDER>\\tool.exe\r\n", L"", 1,
         {L"\\bin\\tool.exe (setup definition line 8)"}},
        // An item allowed to fail does not hold the package back.
        {L"payload-optional", L"ERRORGENERATE:0\r\n\\bin\\tool.exe<TO><PROGRAMFOLDER>\\tool.exe\r\n", L"/SILENT", 39, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Package pkg(c.name);
        // The start-up message would be the first screen: it must not come.
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Payload Probe\r\n</PROGRAMINFO>\r\n<GUI>\r\n"
                            L"MSGONSTARTUP:Welcome aboard\r\n</GUI>\r\n<INSTALL>\r\n" +
                            c.installLines + L"</INSTALL>\r\n");
        auto r = pkg.run(c.arguments + L" /D=\"" + pkg.path(L"installed") + L"\"");
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.named.empty()) continue;
        EXPECT_FALSE(e2e::PathExists(pkg.path(L"installed")));
        // The log takes the definition's encoding, here UTF-8 without a mark.
        const std::string log = e2e::ReadFileBytes(pkg.path(L"Install Log-PayloadProbe.txt"));
        std::wstring shown;
        if (c.arguments.empty()) {
            ASSERT_EQ(r.dialogTexts.size(), 1u) << testing::PrintToString(r.dialogTexts);
            shown = r.dialogTexts[0];
            EXPECT_NE(shown.find(L"The installation log lists them: " + pkg.path(L"Install Log-PayloadProbe.txt")),
                      std::wstring::npos)
                << testing::PrintToString(shown);
        } else {
            auto report = pkg.silentErrorReport();
            ASSERT_TRUE(report.has_value());
            shown = (*report)[0];
        }
        EXPECT_EQ(shown.rfind(usual, 0), 0u) << testing::PrintToString(shown);
        for (const std::wstring& name : c.named) {
            EXPECT_NE(shown.find(pkg.folder() + name), std::wstring::npos) << testing::PrintToString(shown);
            const std::wstring logged = L" - Missing: " + pkg.folder() + name;
            EXPECT_NE(log.find(std::string(logged.begin(), logged.end())), std::string::npos) << log;
        }
    }
}

TEST(Startup, HelpNeedsNoDefinition) {
    Package pkg(L"help");
    auto r = pkg.run(L"/?");
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_EQ(r.dialogTitles.size(), 1u);
    EXPECT_EQ(r.dialogTitles[0], L"Installer Command-Line Help");
    EXPECT_NE(r.dialogTexts[0].find(L"/SILENT or /QUIET - Perform fully silent install"), std::wstring::npos);
}

}  // namespace
