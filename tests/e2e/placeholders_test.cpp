// Placeholders in a whole run of Setup.exe: the designated temporary folder
// exists while the run needs it and is gone when the run has ended.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

TEST(Placeholders, DesignatedTempFolderLivesOnlyAsLongAsTheRun) {
    Package pkg(L"designated");
    // The registry statement without "<TO>" makes the program show a message
    // in every run mode, after the placeholders were replaced: the moment to
    // look for the folder while the program waits.
    pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:Placeholder Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><TEMPFOLDERDESIGNATED>\\app.exe\r\n</INSTALL>\r\n"
        L"<REGISTRY>\r\nSETKEYVALUE:HKEY_CURRENT_USER\\Software\\KvxProbe<VALUE>x\r\n</REGISTRY>\r\n");
    const std::wstring designated = pkg.tempFolder() + L"\\KVXTF1-1";
    bool existedDuringRun = false;
    pkg.onDialog = [&](const std::wstring&) { existedDuringRun = e2e::PathExists(designated); };

    // A passive run shows the faulty statement's message: the moment to look.
    auto r = pkg.run(L"/PASSIVE");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_EQ(r.dialogTexts.size(), 1u);
    EXPECT_NE(r.dialogTexts[0].find(L"does not have a <VALUE> statement"), std::wstring::npos);
    EXPECT_TRUE(existedDuringRun);
    EXPECT_FALSE(e2e::PathExists(designated));
}

TEST(Placeholders, UnusedDesignatedTempFolderIsNeverMade) {
    Package pkg(L"nodesignated");
    pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:Placeholder Probe\r\n</PROGRAMINFO>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><TEMPFOLDER>\\app.exe\r\n</INSTALL>\r\n"
        L"<REGISTRY>\r\nSETKEYVALUE:HKEY_CURRENT_USER\\Software\\KvxProbe<VALUE>x\r\n</REGISTRY>\r\n");
    bool existedDuringRun = true;
    pkg.onDialog = [&](const std::wstring&) {
        existedDuringRun = e2e::PathExists(pkg.tempFolder() + L"\\KVXTF1-1");
    };
    // A passive run shows the faulty statement's message: the moment to look.
    auto r = pkg.run(L"/PASSIVE");
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_EQ(r.dialogTexts.size(), 1u);
    EXPECT_FALSE(existedDuringRun);
}

}  // namespace
