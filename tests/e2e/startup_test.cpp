// Start-up as a user or a deployment script sees it: exit codes, the
// messages shown, and the silent error report.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

const std::wstring kProgramInfo = L"<PROGRAMINFO>\r\nNAME:Startup Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n";
const std::wstring kInstall = L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";

std::wstring Definition(const std::wstring& extra = L"") { return kProgramInfo + extra + kInstall; }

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
