// Who vouches for an uninstall record, and how far a per-user record reaches.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include "fileio_test_support.h"
#include "records/record_origin.h"
#include "records/user_reach.h"

namespace {

// Checks three parts of deciding how far an uninstall record is trusted. The first is whether a
// security descriptor lets only administrators change an object. The second is how a record's
// registry-entry check and its folder combine into being vouched for and into a machine-wide or
// per-user scope. The third is which paths, registry lines and journal changes a per-user record
// may touch. Descriptors are built from SDDL with the Windows conversion call and freed with
// LocalFree, except one descriptor with a null DACL that is assembled by hand. The UserReach cases
// use one fixed set of folders and one user SID, so each expectation is relative to that user.
constexpr wchar_t kInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The rights as Windows would hand them out, written as SDDL.
TEST(RecordOrigin, OnlyAdministratorsCanChangeReadsOwnerAndEveryEffectiveGrant) {
    // Each case also says whether the descriptor is judged as a folder, because the same access
    // bit means different things there: in this table, 0x4 on a folder only adds subfolders, while
    // on a file it appends data, and 0x40 deletes a folder's children.
    struct Case {
        const char* what;
        std::wstring sddl;
        bool folder;
        bool onlyAdministrators;
    };
    // This SID owns the descriptor and has full access in the Program Files case, which is still
    // expected to count as administrators-only even though the owner is not BA.
    const std::wstring installer = kInstaller;
    // The drive-root case and the append case give authenticated users the same 0x4 grant, and
    // only the folder flag flips the result. A deny ACE adds nothing for anyone, read-only grants
    // leave the result true, and a CREATOR OWNER ACE without the inherit-only flag is expected to
    // grant nobody on the object itself.
    const Case cases[] = {
        {"a program folder under Program Files", L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;GA;;;CO)",
         true, true},
        {"Program Files itself", L"O:" + installer + L"D:(A;;FA;;;" + installer + L")(A;;0x1301bf;;;BA)(A;;0x1200a9;;;BU)",
         true, true},
        {"a drive root: users may add folders, and modify only what they make",
         L"O:SYD:(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x4;;;AU)(A;OICIIO;SDGXGWGR;;;AU)", true, true},
        {"the same grant to add data on a file appends lines to it", L"O:SYD:(A;;FA;;;BA)(A;;0x4;;;AU)", false, false},
        {"owned by a user, who may rewrite the rights", L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", true, false},
        {"users may modify", L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)", true, false},
        {"users may delete what the folder holds", L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)", true, false},
        {"everyone may rewrite the rights", L"O:BAD:(A;;FA;;;BA)(A;;WD;;;WD)", false, false},
        {"a user's own folder in the profile", L"O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;SY)",
         true, false},
        {"a user may only read", L"O:BAD:(A;;FA;;;BA)(A;;FR;;;S-1-5-21-1-2-3-1001)", false, true},
        {"a denial takes nothing more than it says", L"O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", false, true},
        {"CREATOR OWNER on the object itself grants nobody", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;CO)", true, true},
    };
    // A failed conversion stops the test and names the case, and each descriptor is freed right
    // after its check.
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                           nullptr))
            << c.what;
        EXPECT_EQ(records::OnlyAdministratorsCanChange(descriptor, c.folder), c.onlyAdministrators) << c.what;
        ::LocalFree(descriptor);
    }
    // A null descriptor is expected never to count as administrators-only.
    EXPECT_FALSE(records::OnlyAdministratorsCanChange(nullptr, true));

    // No DACL at all: anyone may do anything.
    SECURITY_DESCRIPTOR open{};
    // With the owner fixed to the well-known Administrators SID, only the null DACL can make this
    // descriptor fail the check.
    ASSERT_TRUE(::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    PSID administrators = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-32-544", &administrators));
    // The absolute descriptor points at the owner SID rather than copying it, so the SID is freed
    // only after the check.
    ASSERT_TRUE(::SetSecurityDescriptorOwner(&open, administrators, FALSE));
    // Passing TRUE for DaclPresent with a null DACL pointer grants everyone full access.
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    EXPECT_FALSE(records::OnlyAdministratorsCanChange(&open, true));
    ::LocalFree(administrators);
}

// A record in the temporary folder, which its user owns, or one that is not
// there at all, is vouched for by no folder.
TEST(RecordOrigin, TheTemporaryFolderIsNoAdministratorsPlace) {
    // The test folder belongs to the current user, so the record written in it is not in a place
    // only administrators can write.
    fileio_test::TempFolder root;
    const std::wstring record = root / L"KVXun.dat";
    fileio_test::WriteRaw(record, "<PROGRAMINFO>");
    EXPECT_FALSE(records::LiesWhereOnlyAdministratorsWrite(record));
    // A missing file and a relative path are both expected to count as not administrators-only.
    EXPECT_FALSE(records::LiesWhereOnlyAdministratorsWrite(root / L"missing.dat"));
    EXPECT_FALSE(records::LiesWhereOnlyAdministratorsWrite(L"KVXun.dat")) << "not a full path";
    // No registry entry matches this record, so the check is NoEntry. Without an
    // administrators-only folder, the record is neither vouched for nor machine-wide.
    const records::RecordOrigin origin = records::FindRecordOrigin(record);
    EXPECT_EQ(origin.entryCheck, records::RecordCheck::NoEntry);
    EXPECT_FALSE(origin.vouched());
    EXPECT_EQ(origin.scope(), records::RecordScope::PerUser);
}

// A matching digest vouches, and the entry's owner sets the scope. With no entry, only an
// administrators-only folder vouches. A changed entry never vouches, but an administrators-only
// folder still makes its scope Machine.
TEST(RecordOrigin, WhatVouchesAndHowFarItReaches) {
    using records::RecordCheck;
    using records::RecordScope;
    struct Case {
        const char* what;
        RecordCheck check;
        bool entryIsUsers, administratorsOnly;
        bool vouched;
        RecordScope scope;
    };
    const Case cases[] = {
        {"machine-wide entry, digest matches", RecordCheck::Matches, false, false, true, RecordScope::Machine},
        {"the user's entry, digest matches", RecordCheck::Matches, true, false, true, RecordScope::PerUser},
        {"no entry, administrators' folder", RecordCheck::NoEntry, false, true, true, RecordScope::Machine},
        {"no entry, the user's folder", RecordCheck::NoEntry, false, false, false, RecordScope::PerUser},
        {"an entry that disagrees", RecordCheck::Changed, false, false, false, RecordScope::PerUser},
        {"an entry that disagrees, administrators' folder", RecordCheck::Changed, false, true, false, RecordScope::Machine},
    };
    for (const Case& c : cases) {
        // Aggregate order is check, then whether the entry is the user's, then whether the folder
        // is administrators-only.
        records::RecordOrigin origin{c.check, c.entryIsUsers, c.administratorsOnly};
        EXPECT_EQ(origin.vouched(), c.vouched) << c.what;
        EXPECT_EQ(origin.scope(), c.scope) << c.what;
    }
}

TEST(UserReach, APerUserRecordReachesOnlyItsUsersFilesAndKeys) {
    // Arguments are the Windows folder, the profiles folder, this user's profile and this user's
    // SID.
    const records::UserReach reach(L"C:\\Windows", L"C:\\Users", L"C:\\Users\\ann", L"S-1-5-21-1-2-3-1001");
    struct PathCase {
        const wchar_t* path;
        bool held;
    };
    const PathCase paths[] = {
        {L"C:\\Users\\ann\\AppData\\Local\\App\\app.exe", true},
        {L"D:\\Tools\\App\\app.exe", true},
        {L"C:\\WindowsApps\\x.exe", true},
        {L"C:\\Users\\bob\\Documents\\notes.txt", false},
        {L"C:\\Users\\Public\\Desktop\\App.lnk", false},
        {L"C:\\Users\\ann\\..\\bob\\notes.txt", false},
        {L"C:\\Windows\\System32\\drivers\\etc\\hosts", false},
        {L"c:/windows//win.ini", false},
        {L"\\\\?\\C:\\Windows\\win.ini", false},
    };
    for (const PathCase& c : paths) EXPECT_EQ(reach.HoldsPath(c.path), c.held) << testing::PrintToString(c.path);

    struct LineCase {
        const wchar_t* line;
        bool held;
    };
    // Only HKEY_CURRENT_USER and HKEY_USERS under this exact SID or its _Classes hive are held. A
    // SID with one more digit is refused. A hive-less path counts as HKEY_LOCAL_MACHINE and is
    // refused, with or without a view marker.
    const LineCase lines[] = {
        {L"DELETEKEY:HKEY_CURRENT_USER\\Software\\App", true},
        {L"DELETEVALUE:HKEY_USERS\\S-1-5-21-1-2-3-1001\\Software\\App<VALUE>v", true},
        {L"DELETEKEY:HKEY_USERS\\S-1-5-21-1-2-3-1001_Classes\\.app", true},
        {L"DELETEKEY:HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Other", false},
        {L"DELETEKEY:[64BIT]HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", false},
        {L"DELETEKEY:SOFTWARE\\Other", false},
        {L"DELETEKEY:HKEY_CLASSES_ROOT\\.txt", false},
        {L"DELETEKEY:HKEY_USERS\\S-1-5-21-1-2-3-1002\\Software\\App", false},
        {L"DELETEKEY:HKEY_USERS\\S-1-5-21-1-2-3-10010\\Software\\App", false},
        {L"SETKEYVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Other<VALUE>v<TO>x", false},
    };
    for (const LineCase& c : lines) EXPECT_EQ(reach.HoldsRegistryLine(c.line), c.held) << testing::PrintToString(c.line);

    using journal::Change;
    using journal::ChangeKind;
    // A change naming two paths is expected to be refused when either path falls outside the
    // user's reach.
    EXPECT_FALSE(reach.Holds(Change{ChangeKind::FileBackedUp, L"C:\\Windows\\win.ini", L"D:\\Tools\\App\\b\\win.ini"}));
    EXPECT_FALSE(reach.Holds(Change{ChangeKind::FileCarried, L"D:\\Tools\\x", L"C:\\Users\\bob\\x"}))
        << "nor is anything moved out of another user's profile";
    EXPECT_FALSE(reach.Holds(Change{ChangeKind::FolderCreated, L"C:\\Users\\bob"}));
    // A RegistryUndo change carries its line in the second text field and is judged as a registry
    // line.
    EXPECT_TRUE(reach.Holds(Change{ChangeKind::RegistryUndo, {}, L"DELETEKEY:HKEY_CURRENT_USER\\Software\\App"}));
}

}  // namespace
