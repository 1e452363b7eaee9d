// Folder placeholders as a whole run of Setup.exe resolves them on 64-bit
// Windows: each placeholder is written to the registry by a statement of the
// package, and the test compares it with the prefix's folders as it finds
// them itself (the environment and the folder layout of Windows 6 and later,
// each checked on disk). Once for a 32-bit and once for a 64-bit package.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

// Keeps the registry key and shortcut group apart for each process running this test, since both
// names below embed this number.
std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

// Pairs a placeholder with the folder the test works out for it; its index in the list becomes the
// registry value name, so the entry at index 23 is written as value "v23".
struct Expected {
    std::wstring placeholder;
    std::wstring folder;
};

// The shell folders of the shortcut scope pairs, all-users form first.
struct ScopePair {
    // Written inside angle brackets as the shortcut location; the shortcut is expected to end up
    // in the folder of currentUser instead.
    const wchar_t* allUsers;
    const wchar_t* currentUser;
};
// Each allUsers code gets one shortcut below; both codes of every pair must appear in
// PrefixFolders, or folderOf returns an empty path.
constexpr ScopePair kScopePairs[] = {
    {L"&H19", L"&H0"},  {L"&H16", L"&HB"}, {L"&H17", L"&H2"},  {L"&H18", L"&H7"},
    {L"&H1F", L"&H6"},  {L"&H2E", L"&H5"}, {L"&H2D", L"&H15"}, {L"&H23", L"&H1A"},
};

// Where the prefix keeps each folder, from the environment this test was
// started with (the same account the setup runs under).
std::vector<Expected> PrefixFolders(bool package64) {
    // An unset variable leaves its folder empty, and the non-empty assertion in the test then
    // fails for each placeholder built on it.
    const std::wstring windows = e2e::EnvironmentValue(L"windir");
    const std::wstring profile = e2e::EnvironmentValue(L"USERPROFILE");
    const std::wstring publicFolder = e2e::EnvironmentValue(L"PUBLIC");
    const std::wstring appData = e2e::EnvironmentValue(L"APPDATA");
    const std::wstring programData = e2e::EnvironmentValue(L"ProgramData");
    const std::wstring userMenu = appData + L"\\Microsoft\\Windows\\Start Menu";
    const std::wstring commonMenu = programData + L"\\Microsoft\\Windows\\Start Menu";
    const std::wstring programFiles32 = e2e::EnvironmentValue(L"ProgramFiles(x86)");
    const std::wstring commonFiles32 = e2e::EnvironmentValue(L"CommonProgramFiles(x86)");
    // Twenty-seven entries; the order only needs to match between writing and reading, because
    // both loops index this same vector.
    return {
        {L"<WINDOWSFOLDER>", windows},
        {L"<SYSTEMFOLDER>", windows + L"\\system32"},
        {L"<&H24>", windows},
        {L"<&H25>", windows + L"\\system32"},
        {L"<&H29>", windows + L"\\syswow64"},
        {L"<&H14>", windows + L"\\Fonts"},
        {L"<&H0>", profile + L"\\Desktop"},
        {L"<&H19>", publicFolder + L"\\Desktop"},
        {L"<&HB>", userMenu},
        {L"<&H16>", commonMenu},
        {L"<&H2>", userMenu + L"\\Programs"},
        {L"<&H17>", commonMenu + L"\\Programs"},
        {L"<&H7>", userMenu + L"\\Programs\\Startup"},
        {L"<&H18>", commonMenu + L"\\Programs\\Startup"},
        {L"<&H6>", profile + L"\\Favorites"},
        {L"<&H1F>", profile + L"\\Favorites"},
        {L"<&H5>", profile + L"\\Documents"},
        {L"<&H2E>", publicFolder + L"\\Documents"},
        {L"<&H15>", appData + L"\\Microsoft\\Windows\\Templates"},
        {L"<&H2D>", programData + L"\\Microsoft\\Windows\\Templates"},
        {L"<&H1A>", appData},
        {L"<&H23>", programData},
        {L"<&H1C>", e2e::EnvironmentValue(L"LOCALAPPDATA")},
        // Program Files follow the package's bit width; the x86 codes do not.
        {L"<&H26>", package64 ? e2e::EnvironmentValue(L"ProgramW6432") : programFiles32},
        {L"<&H2B>", package64 ? e2e::EnvironmentValue(L"CommonProgramW6432") : commonFiles32},
        {L"<&H2A>", programFiles32},
        {L"<&H2C>", commonFiles32},
    };
}

// The parameter is true for the 64-bit package and false for the 32-bit one.
class SpecialFolders : public testing::TestWithParam<bool> {};

TEST_P(SpecialFolders, ResolveToThePrefixsFoldersAndShortcutsFollowTheUsersScope) {
    const bool package64 = GetParam();
    // The key comes out as, for example, Software\KvxFolders1234-64, so the 32-bit and 64-bit
    // instances never share values.
    const std::wstring key = L"Software\\KvxFolders" + Pid() + (package64 ? L"-64" : L"-32");
    const std::wstring valueKey = L"HKEY_CURRENT_USER\\" + key;
    const std::wstring missingKey = L"HKEY_CURRENT_USER\\" + key + L"\\Missing";
    const std::vector<Expected> expected = PrefixFolders(package64);
    {
        // Creates the Source subkey in the 32-bit registry view, matching the [32BIT] statements;
        // the 24 bytes are "by the test" as 11 wide characters plus the terminator.
        HKEY k;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\Source").c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(k, L"Written", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"by the test"), 24);
        ::RegCloseKey(k);
    }

    // Writes one value v0, v1, … per expected placeholder, then three checks of the resolver: a
    // value read from Source, a read from a key that is never created so the text after the bar is
    // used, and a code absent from the table.
    std::wstring registry = L"<REGISTRY>\r\nCREATEKEY:[32BIT]" + valueKey + L"\r\n";
    for (std::size_t i = 0; i < expected.size(); ++i)
        registry += L"SETKEYVALUE:[32BIT]" + valueKey + L"<VALUE>v" + std::to_wstring(i) + L"<TO>" +
                    expected[i].placeholder + L"\r\n";
    registry += L"SETKEYVALUE:[32BIT]" + valueKey + L"<VALUE>regval<TO><REGVAL:HKEY_CURRENT_USER\\" + key +
                L"\\Source\\Written>\r\n"
                L"SETKEYVALUE:[32BIT]" + valueKey + L"<VALUE>fallback<TO><REGVAL:" + missingKey +
                L"\\Nothing|no value here>\r\n"
                L"SETKEYVALUE:[32BIT]" + valueKey + L"<VALUE>unknown<TO><&H99>\r\n"
                L"</REGISTRY>\r\n";
    // One shortcut in a subfolder of each all-users folder of the scope
    // pairs: "/CURRENTUSER" moves each to the current user's twin.
    const std::wstring group = L"KvxScope" + Pid() + (package64 ? L"-64" : L"-32");
    // Each shortcut goes to a group subfolder of an all-users folder and is named after that code,
    // for example "Probe &H19".
    std::wstring links = L"<LINKS>\r\n";
    for (const ScopePair& pair : kScopePairs)
        links += L"<PROGRAMFOLDER>\\app.exe<LOCATION><" + std::wstring(pair.allUsers) + L">\\" + group +
                 L"<NAME>Probe " + pair.allUsers + L"\r\n";
    links += L"</LINKS>\r\n";

    Package pkg(package64 ? L"folders64" : L"folders32");
    // Only the 64-bit package carries INSTALLAS64BIT, which is what switches the Program Files
    // codes in PrefixFolders.
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Folder Probe " + std::wstring(package64 ? L"64" : L"32") + L"\r\nVERSION:1.0\r\n" +
                            std::wstring(package64 ? L"INSTALLAS64BIT:1\r\n" : L"") +
                            L"</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n" +
                            registry + links,
                        true);
    // /CURRENTUSER is what should move every shortcut to its current-user twin, as checked in the
    // last loop.
    const auto r = pkg.run(L"/SILENT /CURRENTUSER");
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);

    // Each folder must exist on disk and must match the written value, ignoring case, so
    // differences only in letter case still pass.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(expected[i].placeholder));
        ASSERT_FALSE(expected[i].folder.empty()) << "the prefix has no such folder";
        EXPECT_TRUE(e2e::PathExists(expected[i].folder)) << testing::PrintToString(expected[i].folder);
        const auto value = e2e::ReadRegString(HKEY_CURRENT_USER, key, L"v" + std::to_wstring(i), false);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(base::EqualsNoCase(*value, expected[i].folder))
            << testing::PrintToString(*value) << " vs " << testing::PrintToString(expected[i].folder);
    }
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"regval", false), L"by the test");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"fallback", false), L"no value here");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"unknown", false), L"<FOLDERNOTFOUND>");

    // A linear search that returns the first entry with that code, or an empty path if there is
    // none.
    auto folderOf = [&](const wchar_t* code) {
        for (const Expected& e : expected)
            if (e.placeholder == L"<" + std::wstring(code) + L">") return e.folder;
        return std::wstring();
    };
    for (const ScopePair& pair : kScopePairs) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(pair.allUsers)));
        const std::wstring name = L"\\Probe " + std::wstring(pair.allUsers) + L".lnk";
        const std::wstring user = folderOf(pair.currentUser) + L"\\" + group;
        const std::wstring common = folderOf(pair.allUsers) + L"\\" + group;
        EXPECT_TRUE(e2e::PathExists(user + name));
        // Where both codes of a pair lead to the same folder, as &H1F and &H6 both do
        // (profile\Favorites), the shortcut found for the user is also in the common path, so its
        // absence there is not asserted.
        if (common != user) {
            EXPECT_FALSE(e2e::PathExists(common + name));
        }
        ::DeleteFileW((user + name).c_str());
        ::RemoveDirectoryW(user.c_str());
    }

    // Source goes first because RegDeleteKeyW does not delete a key that still has subkeys.
    for (const wchar_t* sub : {L"\\Source", L""}) ::RegDeleteKeyW(HKEY_CURRENT_USER, (key + sub).c_str());
}

// Gives the instances readable suffixes in place of the default indexes 0 and 1.
std::string BitWidthName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "SixtyFourBit" : "ThirtyTwoBit";
}
// Runs the 32-bit case first, then the 64-bit case.
INSTANTIATE_TEST_SUITE_P(Package, SpecialFolders, testing::Values(false, true), BitWidthName);

}  // namespace
