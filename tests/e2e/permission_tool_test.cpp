// The permission tool run the way the setup runs it, against a registry key
// and a folder of this prefix, with what Wine kept read back through the
// security API.  Wine keeps a registry key's security as given; a file's
// only as far as the Unix mode bits can hold it (the owner, the system and
// Everyone), so the file cases look at Everyone.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture/package.h"

namespace {

using e2e::Package;

// Puts the process id into key and account names, so concurrent runs do not share them.
std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

// The object's discretionary list as SDDL ("D:(...)"), empty when unreadable.
std::wstring Dacl(const std::wstring& apiName, SE_OBJECT_TYPE type) {
    // Reads only the DACL and converts it with DACL information alone, so owner and group never
    // appear in the text. Both buffers come from the system and are freed with LocalFree. A failed
    // conversion also gives an empty string.
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetNamedSecurityInfoW(apiName.c_str(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                                &sd) != ERROR_SUCCESS)
        return L"";
    wchar_t* text = nullptr;
    ::ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                           nullptr);
    std::wstring out = text ? text : L"";
    ::LocalFree(text);
    ::LocalFree(sd);
    return out;
}

// A plain substring test, used to look for single SDDL entries within a whole list.
bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

class PermissionTool : public ::testing::Test {
protected:
    // Builds a key with a Child subkey and a folder data holding a.txt and sub\b.txt. These give
    // the recursion tests an object one and two levels down.
    PermissionTool() : pkg(L"setacl") {
        keyPath = L"Software\\KvxAcl" + Pid();
        key = L"HKEY_CURRENT_USER\\" + keyPath;
        folder = pkg.path(L"data");
        HKEY k = nullptr;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, (keyPath + L"\\Child").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &k, nullptr);
        ::RegCloseKey(k);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
        pkg.writeFile(L"data\\a.txt", "a");
        pkg.writeFile(L"data\\sub\\b.txt", "b");
    }
    // SHDeleteKeyW removes the key together with every subkey left by the case.
    ~PermissionTool() override { ::SHDeleteKeyW(HKEY_CURRENT_USER, keyPath.c_str()); }

    // Runs the tool with the arguments and its output file; returns its exit code.
    DWORD Run(const std::wstring& arguments) {
        // The log is deleted before each run, so the output always belongs to this run. 0xFFFFFFFF
        // marks a timeout and matches none of the expected exit codes.
        const std::wstring log = pkg.path(L"output.dat");
        ::DeleteFileW(log.c_str());
        const e2e::RunResult r =
            pkg.runProgram(e2e::ShippedDir() + L"\\KVX-SetACL.exe", arguments + L" -log \"" + log + L"\"", pkg.folder());
        output = e2e::ReadUtf16File(log);
        return r.timedOut ? 0xFFFFFFFFu : r.exitCode;
    }
    std::wstring KeyDacl(const std::wstring& sub = L"") {
        // The security API names registry objects as "CURRENT_USER\...", while the tool itself is
        // given the "HKEY_CURRENT_USER\..." form held in key.
        return Dacl(L"CURRENT_USER\\" + keyPath + sub, SE_REGISTRY_KEY);
    }
    std::wstring FileDacl(const std::wstring& relative) { return Dacl(folder + relative, SE_FILE_OBJECT); }

    Package pkg;
    std::wstring keyPath, key, folder, output;
};

// For example, Ace(L"S-1-1-0", L"read", L"grant", true) gives ` -actn ace -ace
// "n:S-1-1-0;p:read;m:grant;s:y;w:dacl"`.
std::wstring Ace(const std::wstring& trustee, const std::wstring& permission, const std::wstring& mode, bool sid) {
    return L" -actn ace -ace \"n:" + trustee + L";p:" + permission + L";m:" + mode + L";s:" + (sid ? L"y" : L"n") +
           L";w:dacl\"";
}

TEST_F(PermissionTool, RegistryKeyEntriesAreChangedAndWineKeepsThem) {
    const std::wstring on = L"-on \"" + key + L"\" -ot reg";
    const std::wstring before = KeyDacl();
    // ";;;WD)" matches any entry whose trustee is Everyone, so the key must start with none.
    ASSERT_FALSE(Has(before, L";;;WD)")) << before;

    EXPECT_EQ(Run(on + Ace(L"S-1-1-0", L"read", L"grant", true)), 0u) << output;
    // An allow entry for Everyone (WD), inherited by containers (CI), with key read rights (KR).
    EXPECT_TRUE(Has(KeyDacl(), L"(A;CI;KR;;;WD)")) << KeyDacl();
    EXPECT_FALSE(Has(KeyDacl(L"\\Child"), L"(A;CI;KR;;;WD)")) << "no recursion asked: the child keeps its own list";

    // By name; the deny leaves the right to read the security alone.
    EXPECT_EQ(Run(on + Ace(L"Users", L"write", L"deny", false)), 0u) << output;
    // A deny entry for BUILTIN\Users (BU). It holds DC and LC but not RC, so reading the security
    // is still allowed.
    EXPECT_TRUE(Has(KeyDacl(), L"(D;CI;DCLC;;;BU)")) << KeyDacl();

    // A profile's owner has everything but the permissions and the owner.
    EXPECT_EQ(Run(on + Ace(L"S-1-1-0", L"profile", L"grant", true)), 0u) << output;
    EXPECT_TRUE(Has(KeyDacl(), L"(A;CI;CCDCLCSWRPWPSDRC;;;WD)")) << KeyDacl();

    EXPECT_EQ(Run(on + Ace(L"S-1-1-0", L"full", L"set", true) + L" -rec yes"), 0u) << output;
    // KA is key all access. "set" with -rec yes must place it on Child as well.
    EXPECT_TRUE(Has(KeyDacl(), L"(A;CI;KA;;;WD)")) << KeyDacl();
    EXPECT_TRUE(Has(KeyDacl(L"\\Child"), L"(A;CI;KA;;;WD)")) << "recursion reaches the child key";

    // Revoke names no permission and removes every Everyone entry, so none of any kind remains.
    EXPECT_EQ(Run(on + L" -actn ace -ace \"n:S-1-1-0;m:revoke;s:y;w:dacl\""), 0u) << output;
    EXPECT_FALSE(Has(KeyDacl(), L";;;WD)")) << KeyDacl();
}

TEST_F(PermissionTool, BackupAndRestoreBringBackTheEarlierLists) {
    const std::wstring backup = pkg.path(L"kvxaclrest1.dat");
    const std::wstring keyBefore = KeyDacl(), childBefore = KeyDacl(L"\\Child");
    // Records the DACLs of the key and its subkeys as SDDL in the backup file, before anything is
    // changed.
    EXPECT_EQ(Run(L"-on \"" + key + L"\" -ot reg -actn list -lst \"f:sddl;w:d\" -rec yes -bckp \"" + backup + L"\""),
              0u)
        << output;
    EXPECT_EQ(Run(L"-on \"" + key + L"\" -ot reg" + Ace(L"S-1-1-0", L"full", L"grant", true) + L" -rec yes"), 0u);
    // The grant must have changed Child; otherwise the restore below would prove nothing.
    ASSERT_NE(KeyDacl(L"\\Child"), childBefore);
    EXPECT_EQ(Run(L"-on \"dummy entry\" -ot file -actn restore -bckp \"" + backup + L"\""), 0u) << output;
    EXPECT_EQ(KeyDacl(), keyBefore);
    EXPECT_EQ(KeyDacl(L"\\Child"), childBefore);

    // Files: Wine holds Everyone's part in the "other" mode bits.
    const std::wstring fileBackup = pkg.path(L"kvxaclrest2.dat");
    const std::wstring fileBefore = FileDacl(L"\\sub\\b.txt");
    // This backup takes the owner and group as well as the DACL, and recurses into subfolders and
    // files so that sub\b.txt is recorded.
    EXPECT_EQ(Run(L"-on \"" + folder + L"\" -ot file -actn list -lst \"f:sddl;w:d,o,g\" -rec cont_obj -bckp \"" +
                  fileBackup + L"\""),
              0u)
        << output;
    EXPECT_EQ(Run(L"-on \"" + folder + L"\" -ot file" + Ace(L"S-1-1-0", L"full", L"grant", true) + L" -rec yes"), 0u)
        << output;
    EXPECT_NE(FileDacl(L"\\sub\\b.txt"), fileBefore) << "the change reached the file two levels down";
    EXPECT_EQ(Run(L"-on \"dummy entry\" -ot file -actn restore -bckp \"" + fileBackup + L"\""), 0u) << output;
    EXPECT_EQ(FileDacl(L"\\sub\\b.txt"), fileBefore);

    // What a later uninstall meets: an object gone since the backup is passed over.
    ::SHDeleteKeyW(HKEY_CURRENT_USER, (keyPath + L"\\Child").c_str());
    // Child was deleted after the first backup. The restore must still exit with 0 and log the key
    // it passed over.
    EXPECT_EQ(Run(L"-on \"dummy entry\" -ot file -actn restore -bckp \"" + backup + L"\""), 0u) << output;
    EXPECT_TRUE(Has(output, L"Skipped, no longer there: " + key + L"\\Child")) << output;
}

TEST_F(PermissionTool, RefusalsEndWithTheirExitCodes) {
    struct Case {
        const wchar_t* what;
        std::wstring arguments;
        DWORD code;
        const wchar_t* says;
    };
    const std::wstring onKey = L"-on \"" + key + L"\" -ot reg";
    const std::wstring onFolder = L"-on \"" + folder + L"\" -ot file";
    // Argument errors exit with 3, an unresolvable trustee with 6, and a permission unknown for
    // the object type with 7. A file whose security cannot be read gives 5, an unknown hive 20, a
    // missing key 22, and an unreadable backup 2.
    const Case cases[] = {
        {L"no action", onKey, 3, L"parameters incorrect"},
        {L"unknown action", onKey + L" -actn dance", 3, L"parameters incorrect"},
        {L"unknown object type", L"-on x -ot printer" + Ace(L"S-1-1-0", L"read", L"grant", true), 3, L"-ot"},
        {L"unknown argument", onKey + Ace(L"S-1-1-0", L"read", L"grant", true) + L" -whatever 1", 3, L"unknown"},
        {L"unknown mode", onKey + Ace(L"S-1-1-0", L"read", L"share", true), 3, L"mode"},
        {L"bad recursion", onKey + Ace(L"S-1-1-0", L"read", L"grant", true) + L" -rec deep", 3, L"-rec"},
        {L"restore without a backup file", L"-on x -ot file -actn restore", 3, L"-bckp"},
        {L"unknown account", onFolder + Ace(L"NoSuchAccount" + Pid(), L"read", L"grant", false), 6, L"NoSuchAccount"},
        {L"not a SID", onFolder + Ace(L"S-1-x", L"read", L"grant", true), 6, L"S-1-x"},
        {L"unknown permission", onFolder + Ace(L"S-1-1-0", L"fly", L"grant", true), 7, L"fly"},
        {L"folder permission on a key", onKey + Ace(L"S-1-1-0", L"list_folder", L"grant", true), 7, L"list_folder"},
        {L"missing file", L"-on \"" + folder + L"\\none\" -ot file" + Ace(L"S-1-1-0", L"read", L"grant", true), 5,
         L"reading the security"},
        {L"unknown hive", L"-on \"HKEY_NOWHERE\\x\" -ot reg" + Ace(L"S-1-1-0", L"read", L"grant", true), 20,
         L"registry path is incorrect"},
        {L"missing key", L"-on \"" + key + L"\\None\" -ot reg" + Ace(L"S-1-1-0", L"read", L"grant", true), 22,
         L"could not be opened"},
        {L"unreadable backup", L"-on \"dummy entry\" -ot file -actn restore -bckp \"" + folder + L"\\a.txt\"", 2,
         L"reading the backup"},
    };
    for (const Case& c : cases) {
        // Run clears the log first, so each case's says text must come from its own run.
        EXPECT_EQ(Run(c.arguments), c.code) << c.what;
        EXPECT_TRUE(Has(output, c.says)) << c.what << ": " << testing::PrintToString(output);
    }
}

TEST_F(PermissionTool, UninstallerHandsTheToolOutOnGetSetAcl) {
    const std::wstring placed = pkg.tempFolder() + L"\\KVX-SetACL.exe";
    // With /GETSETACL the uninstaller must place a byte-identical copy of the shipped tool in the
    // temp folder and exit with 0.
    const e2e::RunResult r = pkg.runProgram(e2e::ShippedDir() + L"\\KVXUninstall.exe", L"/GETSETACL", pkg.folder());
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_TRUE(e2e::PathExists(placed));
    EXPECT_EQ(e2e::ReadFileBytes(placed), e2e::ReadFileBytes(e2e::ShippedDir() + L"\\KVX-SetACL.exe"));
}

}  // namespace
