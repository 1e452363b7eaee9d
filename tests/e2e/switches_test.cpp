// Command-line switches whose effect needs a real run: "/BYPASSCHECKS" lets
// a Windows the package refuses install, "/NOAUTORUN" keeps an
// unattended run from starting the installed program at the end, and the
// diagnostic copies of "/LANGDIAG" and "/DATDIAG2" land in the current
// folder.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Definition(const std::wstring& extra) {
    return L"<PROGRAMINFO>\r\nNAME:Switch Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
           L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n" +
           extra;
}

TEST(Switches, BypassChecksLiftsTheWindowsLimits) {
    Package pkg(L"bypasschecks");
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(Definition(L"<PREREQUISITES>\r\nNOINSTALLOS:ALL32BIT,ALL64BIT\r\n</PREREQUISITES>\r\n"));
    EXPECT_EQ(pkg.run(L"/SILENT").exitCode, 29u) << "the package refuses every Windows";
    EXPECT_EQ(pkg.run(L"/SILENT /BYPASSCHECKS").exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"installed\\app.exe")), "MZ");
}

TEST(Switches, NoAutoRunKeepsTheProgramToOpenClosed) {
    for (const bool noAutoRun : {true, false}) {
        Package pkg(L"noautorun");
        pkg.writeFile(L"app.exe", "MZ");
        const std::wstring marker = pkg.path(L"opened.txt");
        pkg.writeDefinition(Definition(L"<MISCELLANEOUS>\r\nOPENPROGRAM:\"C:\\windows\\system32\\cmd.exe\" /c echo opened> \"" +
                                       marker + L"\"\r\n</MISCELLANEOUS>\r\n"));
        EXPECT_EQ(pkg.run(noAutoRun ? L"/SILENT /NOAUTORUN" : L"/SILENT").exitCode, 0u);
        // The program is started without waiting: give it time to leave its mark.
        for (int i = 0; i < 50 && !e2e::PathExists(marker); ++i) ::Sleep(100);
        EXPECT_EQ(e2e::PathExists(marker), !noAutoRun) << (noAutoRun ? "/NOAUTORUN" : "no switch");
    }
}

TEST(Switches, DiagnosticCopiesLandInTheCurrentFolder) {
    Package pkg(L"diagcopies");
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(Definition(L""));
    // The language copy is written before the help ends the run.
    EXPECT_EQ(pkg.run(L"/LANGDIAG /?").exitCode, 0u);
    const std::string language = e2e::ReadFileBytes(pkg.path(L"KVXSetup-SetupTranslations.txt"));
    ASSERT_GT(language.size(), 2u);
    EXPECT_EQ(language.substr(0, 2), "\xFF\xFE") << "UTF-16 with its mark";
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"KVXset-noenc.dat"))) << "no definition was read";

    EXPECT_EQ(pkg.run(L"/SILENT /DATDIAG2").exitCode, 0u);
    EXPECT_NE(e2e::ReadFileBytes(pkg.path(L"KVXset-noenc.dat")).find("NAME:Switch Probe"), std::string::npos);
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"KVXset-noenc-afterprocessing.dat")));
}

}  // namespace
