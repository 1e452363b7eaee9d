/*
 * Checks the file names and argument strings built for companion programs: the uninstaller and its
 * temporary copy, the process register and the intermediary used by tasks, shortcuts and uninstall
 * entries. Each expectation pins one exact string, quotes, spacing and switch order included.
 */
#include <gtest/gtest.h>

#include "records/companions.h"

namespace {

TEST(Companions, UninstallerCommandLines) {
    EXPECT_EQ(records::UninstallerFileName(L"HelloSample"), L"Uninstall-HelloSample.exe");
    EXPECT_EQ(records::UninstallerTempName(L"Uninstall-X.exe"), L"S-Uninstall-X.exe");
    EXPECT_EQ(records::UninstallerArguments(L"C:\\Program Files\\X\\KVXun.dat", {}),
              L"\"C:\\Program Files\\X\\KVXun.dat\"");
    // With all three flags set, /AUTO, /NS and /NR follow the quoted path in that order.
    EXPECT_EQ(records::UninstallerArguments(L"C:\\X\\KVXun1.dat", {true, true, true}),
              L"\"C:\\X\\KVXun1.dat\" /AUTO /NS /NR");
    EXPECT_EQ(records::ProcRegArguments(L"C:\\P\\KVXInUse1", 0), L"/PROCREG:C:\\P\\KVXInUse1");
    // A nonzero count puts /WTS with that number before /PROCREG, and the path stays unquoted.
    EXPECT_EQ(records::ProcRegArguments(L"C:\\P", 2), L"/WTS2 /PROCREG:C:\\P");
}

TEST(Companions, IntermediaryCommandLines) {
    EXPECT_EQ(records::IntermediaryTaskAction(L"C:\\A\\a.exe", L""), L"/FTS:\"C:\\A\\a.exe\"");
    EXPECT_EQ(records::IntermediaryTaskAction(L"C:\\A\\a.exe", L"-x"), L"/FTS:\"C:\\A\\a.exe\" -x");
    EXPECT_EQ(records::IntermediaryShortcutArguments(L"T1", L"Prog", L"C:\\a.exe", L"-v"),
              L"/R:T1,\\Prog /A:C:\\a.exe -v");
    EXPECT_EQ(records::IntermediaryUninstallArguments(L"T2", L"Prog", 3), L"/U:T2,\\Prog /Z:3");
}

}  // namespace
