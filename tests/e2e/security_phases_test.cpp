// The installation's permission and account-right phases as a package
// author meets them: the log lines of each item, what the uninstall
// definition file records, what Windows (here Wine) kept, and what the
// uninstaller puts back.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

// Appending the process id keeps registry keys, package names and uninstall entries apart when the
// suite runs more than once on the same machine.
std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

// Reads the DACL of a key under HKEY_CURRENT_USER as an SDDL string, so tests can look for single
// access entries by substring; it returns an empty string when the key cannot be read.
std::wstring KeyDacl(const std::wstring& subkey) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    // GetNamedSecurityInfoW names registry objects with the "CURRENT_USER\\" root, not the
    // "HKEY_CURRENT_USER" form the package definition uses.
    if (::GetNamedSecurityInfoW((L"CURRENT_USER\\" + subkey).c_str(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS)
        return L"";
    // The conversion result is not checked; if it fails, text stays null and the function returns
    // an empty string.
    wchar_t* text = nullptr;
    ::ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                           nullptr);
    std::wstring out = text ? text : L"";
    ::LocalFree(text);
    ::LocalFree(sd);
    return out;
}

// Plain substring test, used for log lines, SDDL entries and definition-file lines alike.
bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Wraps item lines in an ACLITEM block; each line passed in must end in "\r\n" because the closing
// "/ACLITEM" follows them directly.
std::wstring AclItem(const std::wstring& kind, const std::wstring& lines) {
    return L"ACLITEM:" + kind + L"\r\n" + lines + L"/ACLITEM\r\n";
}

TEST(SecurityPhases, PermissionItemsAreAppliedRecordedAndPutBack) {
    // The key is created before the run because the first item changes an existing key's
    // permissions.
    const std::wstring keyPath = L"Software\\KvxAclSetup" + Pid();
    const std::wstring key = L"HKEY_CURRENT_USER\\" + keyPath;
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(k);
    // Precondition: the fresh key has no entry for Everyone (WD), so a WD entry found after the
    // run can only come from the grant item.
    ASSERT_FALSE(Has(KeyDacl(keyPath), L";;;WD)"));

    Package pkg(L"acl-phase");
    const std::wstring target = pkg.path(L"Acl Probe");
    const std::wstring entry = L"Acl Probe " + Pid();
    pkg.writeFile(L"app.exe", "MZ");
    // Four items, in this order: a grant on the existing key (succeeds), a grant on a missing
    // subkey (fails), a grant to an unknown account (fails), and a deny that waits for removal.
    // KEEPLOGFILE:1 keeps the install log for the checks below.
    pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:" + entry + L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\nKEEPLOGFILE:1\r\n" +
        AclItem(L"REGISTRY", L"ACLOBJECT:" + key + L"\r\nACLAPPLIESTO:Everyone\r\nACLMODE:Grant (Add To)\r\n"
                             L"ACLPERMISSION:Read\r\n") +
        AclItem(L"REG", L"ACLOBJECT:" + key + L"\\Missing\r\nACLAPPLIESTO:Everyone\r\nACLMODE:Grant (Add To)\r\n"
                        L"ACLPERMISSION:Read\r\n") +
        AclItem(L"FILE/FOLDER", L"ACLOBJECT:<PROGRAMFOLDER>\r\nACLAPPLIESTO:NoSuchAccount" + Pid() +
                                L"\r\nACLMODE:Grant (Add To)\r\nACLPERMISSION:Full\r\n") +
        AclItem(L"REGISTRY", L"ACLWHEN:UNINSTALL\r\nACLOBJECT:" + key + L"\r\nACLAPPLIESTO:Users\r\nACLMODE:Deny\r\n"
                             L"ACLPERMISSION:Write\r\n") +
        L"</MISCELLANEOUS>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
        true);
    ASSERT_EQ(pkg.run(L"/SILENT /D=\"" + target + L"\"").exitCode, 0u);

    // In "(A;CI;KR;;;WD)": allow, inherited by subkeys, key read, for Everyone.
    EXPECT_TRUE(Has(KeyDacl(keyPath), L"(A;CI;KR;;;WD)")) << "Wine kept the entry: " << testing::PrintToString(KeyDacl(keyPath));
    // The item marked ACLWHEN:UNINSTALL must not be applied during installation.
    EXPECT_FALSE(Has(KeyDacl(keyPath), L"(D;")) << "the removal-time item waits";

    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    // Backups are numbered by item, so the first item's backup is number 1.
    const std::wstring backup1 = target + L"\\UninstData\\kvxaclrest1.dat";
    // Everyone appears by its SID, S-1-1-0, in the change line that the log records.
    const std::wstring change = L"-on \"" + key + L"\" -ot reg -actn ace -ace \"n:S-1-1-0;p:read;m:grant;s:y;w:dacl\"";
    // These lines are only checked to appear somewhere in the log, not checked for their order.
    for (const std::wstring& line :
         {std::wstring(L" - BEGIN ACLITEM (Security Permissions) Processing"),
          L" - Attempting to back up security permissions using these settings: -on \"" + key +
              L"\" -ot reg -actn list -lst \"f:sddl;w:d\" -bckp \"" + backup1 + L"\"",
          std::wstring(L" - Success backing up security permissions"),
          L" - Attempting to modify security permissions with these settings: " + change,
          std::wstring(L" - Success modifying security permissions"),
          std::wstring(L" - ERROR: Unable to modify security permissions - return error code: 22 (registry key could not "
                       L"be opened)"),
          std::wstring(L" - ERROR: Unable to modify security permissions - return error code: 6 (The SID for a trustee "
                       L"could not be found)"),
          std::wstring(L" - END ACLITEM (Security Permissions) Processing")})
        EXPECT_TRUE(Has(log, line)) << testing::PrintToString(line);
    EXPECT_TRUE(e2e::PathExists(backup1));

    // Restores from the last backup to the first, then the removal-time change.
    const std::wstring definition = e2e::ReadUtf16File(target + L"\\KVXun.dat");
    // The third item failed, so no restore line may point at backup 3.
    const std::wstring restore3 = L"ACLCUSTOMLINE:-on \"dummy entry\" -ot file -actn restore -bckp \"" + target +
                                  L"\\UninstData\\kvxaclrest3.dat\"";
    const std::wstring restore1 = L"ACLCUSTOMLINE:-on \"dummy entry\" -ot file -actn restore -bckp \"" + backup1 + L"\"";
    const std::wstring atRemoval = L"ACLCUSTOMLINE:-on \"" + key +
                                   L"\" -ot reg -actn ace -ace \"n:S-1-5-32-545;p:write;m:deny;s:y;w:dacl\"";
    EXPECT_FALSE(Has(definition, restore3)) << "a failed change leaves nothing to restore";
    // The restore must come before the removal-time change; otherwise the restore would wipe out
    // the deny that was just added.
    const std::size_t first = definition.find(restore1), last = definition.find(atRemoval);
    EXPECT_NE(first, std::wstring::npos) << testing::PrintToString(definition);
    EXPECT_NE(last, std::wstring::npos);
    EXPECT_LT(first, last);

    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    const std::wstring after = KeyDacl(keyPath);
    // The Everyone entry is gone because backup 1, taken before the grant, was restored.
    EXPECT_FALSE(Has(after, L";;;WD)")) << "the saved list came back: " << testing::PrintToString(after);
    // BU is the built-in Users group; the deny entry shows that the change recorded for removal
    // ran after the restore.
    EXPECT_TRUE(Has(after, L"(D;CI;DCLC;;;BU)")) << "the removal-time change was made: " << testing::PrintToString(after);
    // The backups live under UninstData in the program folder, so they are removed along with that
    // folder.
    EXPECT_FALSE(e2e::PathExists(target)) << "the backups went with the program folder";
    ::SHDeleteKeyW(HKEY_CURRENT_USER, keyPath.c_str());
}

// A permission change that failed is told to the user in a run that shows
// anything, unless the package turned the notice off.
TEST(SecurityPhases, AFailedPermissionChangeIsToldUnlessTurnedOff) {
    const std::wstring notice =
        L"Notice: There was a problem setting security permissions on your computer. Install will continue, but be "
        L"advised that the program may not be installed correctly or operate as intended.";
    // Two rounds: the default shows the notice, and ACLSHOWERROR:0 must hide it, even though the
    // item fails in the same way.
    for (const bool showError : {true, false}) {
        // Each round gets its own package and entry name (suffix a or b), so the second install
        // does not meet the first one's registration.
        Package pkg(showError ? L"acl-notice" : L"acl-quiet");
        pkg.writeFile(L"app.exe", "MZ");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Acl Notice " + Pid() + (showError ? L"a" : L"b") +
                                L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\n" +
                                (showError ? L"" : L"ACLSHOWERROR:0\r\n") +
                                AclItem(L"FILE", L"ACLOBJECT:<PROGRAMFOLDER>\\app.exe\r\nACLAPPLIESTO:NoSuchAccount" +
                                                     Pid() + L"\r\nACLMODE:Grant (Add To)\r\nACLPERMISSION:Read\r\n") +
                                L"</MISCELLANEOUS>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                            true);
        // /PASSIVE shows dialogs, which gives the notice a place to appear; r.dialogTexts collects
        // their texts.
        const e2e::RunResult r = pkg.run(L"/PASSIVE /D=\"" + pkg.path(L"installed") + L"\"");
        EXPECT_EQ(r.exitCode, 0u) << "a failed permission change does not end the installation";
        bool shown = false;
        // The notice counts as shown if any dialog text contains it.
        for (const std::wstring& text : r.dialogTexts) shown = shown || Has(text, notice);
        EXPECT_EQ(shown, showError) << testing::PrintToString(r.dialogTexts);
        // Clean-up only; the uninstall result is not checked here.
        e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Acl Notice " + Pid() + (showError ? L"a" : L"b"), L"/AUTO");
        e2e::WaitForUninstallerToFinish();
    }
}

// Wine's LSA is a stub: it reports that no account holds any right and
// accepts every change without keeping it.  The phase's decisions on those
// answers, and the undo lines, are what this shows; the decisions on every
// other answer are the unit tests' table.
TEST(SecurityPhases, AccountRightsAsWinesLsaAnswers) {
    Package pkg(L"rights-phase");
    const std::wstring target = pkg.path(L"Rights Probe");
    const std::wstring entry = L"Rights Probe " + Pid();
    pkg.writeFile(L"app.exe", "MZ");
    // The lower-case right name checks that it is normalized to SeBatchLogonRight; <NOUNINSTALL>
    // on the Guests line must keep its change out of the undo record.
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + entry + L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\nKEEPLOGFILE:1\r\n"
                        L"MODIFYRIGHTS:Users<TYPE>ADD<RIGHT>sebatchlogonright\r\n"
                        L"MODIFYRIGHTS:Administrators<TYPE>REM<RIGHT>SeDebugPrivilege\r\n"
                        L"MODIFYRIGHTS:Guests<TYPE>ADD<RIGHT>SeShutdownPrivilege<NOUNINSTALL>\r\n"
                        L"</MISCELLANEOUS>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    ASSERT_EQ(pkg.run(L"/SILENT /D=\"" + target + L"\"").exitCode, 0u);
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    const std::wstring expected[] = {
        L" - BEGIN ModifyRights (Privileges) Processing",
        L" - ModifyRights: Add right SeBatchLogonRight for Users",
        L" - Success adding right",
        L" - ModifyRights: Remove right SeDebugPrivilege for Administrators",
        L" - User/group already does not have this right.  No modifications made.",
        L" - ModifyRights: Add right SeShutdownPrivilege for Guests",
        L" - Success adding right",
        L" - At least one success, so refreshing policy for both the computer and the user",
        L" - END ModifyRights (Privileges) Processing"};
    // Each search starts where the last match was found, so the lines must appear in this order.
    // The repeated "Success adding right" must therefore match twice, the second time after the
    // Guests line.
    std::size_t at = 0;
    for (const std::wstring& line : expected) {
        at = log.find(line, at);
        ASSERT_NE(at, std::wstring::npos) << "in this order: " << testing::PrintToString(line);
    }
    const std::wstring definition = e2e::ReadUtf16File(target + L"\\KVXun.dat");
    // The undo is recorded with the Users SID, not the group name, and as REMOVE for the right
    // that was added.
    EXPECT_TRUE(Has(definition, L"\r\nMODIFYRIGHTS:S-1-5-32-545<TYPE>REMOVE<RIGHT>SeBatchLogonRight\r\n"));
    // The stub LSA said Administrators lacked the right, so no change was made and nothing is
    // recorded.
    EXPECT_FALSE(Has(definition, L"SeDebugPrivilege")) << "nothing changed, nothing to undo";
    EXPECT_FALSE(Has(definition, L"SeShutdownPrivilege")) << "<NOUNINSTALL>: the right stays";

    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    // The uninstaller writes its log to the package's temp folder, because the program folder is
    // removed.
    const std::wstring removal = e2e::ReadUtf16File(pkg.tempFolder() + L"\\KVXUninstallLog.txt");
    EXPECT_TRUE(Has(removal, L"Account right taken back: SeBatchLogonRight for S-1-5-32-545"))
        << testing::PrintToString(removal);
}

}  // namespace
