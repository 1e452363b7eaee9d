// A whole silent installation in the tests' own process, and its removal
// by the uninstaller it placed.
#include <gtest/gtest.h>

#include <windows.h>

#include "fileio_test_support.h"
#include "in_process_run.h"

namespace {

const wchar_t kEntry[] = L"In Process Probe 1.0";

TEST(InProcessInstall, ASilentRunInstallsItsFilesAndTheUninstallerTakesThemAway) {
    in_process::Package pkg(L"install");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.PlaceUninstaller();
    pkg.WriteDefinition(L"<PROGRAMINFO>\r\nNAME:In Process Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    const std::wstring target = pkg.Path(L"target");
    EXPECT_EQ(pkg.Run(L"/SILENT /D=\"" + target + L"\""), 0);
    EXPECT_TRUE(fileio_test::Exists(target + L"\\app.exe"));
    const std::wstring removal = in_process::EntryValue(kEntry, L"QuietUninstallString");
    ASSERT_FALSE(removal.empty()) << "the Add/Remove Programs entry names its removal";

    EXPECT_EQ(in_process::RunAndWait(removal), 0u);
    // The uninstaller's own copy goes once it has ended, and the folder with it.
    for (int tries = 0; tries < 100 && fileio_test::Exists(target); ++tries) ::Sleep(100);
    EXPECT_FALSE(fileio_test::Exists(target)) << "the folder the installation made is gone";
    EXPECT_TRUE(in_process::EntryValue(kEntry, L"DisplayName").empty()) << "and so is the entry";
}

}  // namespace
