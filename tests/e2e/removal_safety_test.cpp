// Removing a program takes away what its installation made and nothing
// else: keys other programs share stay, and a definition that would aim the
// entry at the Uninstall key itself is refused before anything changes.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>

#include "base/handles.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Unique() {
    static const std::wstring unique = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount());
    return unique;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    base::RegKey k;
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

TEST(RemovalSafety, AVendorKeyAnotherProgramUsesStays) {
    Package pkg(L"shared-vendor");
    const std::wstring vendor = L"Software\\KvxSharedVendor" + Unique();
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + vendor;
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Vendor Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
                        L"<REGISTRY>\r\nCREATEKEY:" + cu + L"\\App1\r\n"
                        L"SETKEYVALUE:" + cu + L"\\App1<VALUE>Path<TO><PROGRAMFOLDER>\r\n</REGISTRY>\r\n");
    ASSERT_EQ(pkg.run(L"/SILENT").exitCode, 0u);
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, vendor + L"\\App1"));
    // Another program's settings arrive under the same vendor, and the
    // program writes a setting of its own into its key.
    base::RegKey other;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (vendor + L"\\App2\\Settings").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, other.put(), nullptr),
              ERROR_SUCCESS);
    base::RegKey own;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (vendor + L"\\App1\\Window").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, own.put(), nullptr),
              ERROR_SUCCESS);

    bool found = false;
    const e2e::RunResult r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Vendor Probe 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, vendor + L"\\App1")) << "the program's own key goes, with its settings";
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, vendor + L"\\App2\\Settings")) << "another program's key stays";
    ::SHDeleteKeyW(HKEY_CURRENT_USER, vendor.c_str());
}

TEST(RemovalSafety, AnEntryNameThatIsAPathIsADefinitionError) {
    const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    for (const wchar_t* name : {L"\\", L"Vendor\\Tool", L"..", L" . "}) {
        Package pkg(L"entry-name");
        pkg.writeDefinition(std::wstring(L"<PROGRAMINFO>\r\nNAME:") + name +
                            L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
        const e2e::RunResult r = pkg.run(L"/SILENT");
        EXPECT_EQ(r.exitCode, 2u) << testing::PrintToString(name);
        EXPECT_FALSE(e2e::PathExists(pkg.path(L"installed"))) << testing::PrintToString(name);
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, uninstall));
    }
}

}  // namespace
