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
    // A name longer than a registry key's may be (and that cost time in
    // proportion to its square before it was refused).
    const std::wstring tooLong(1u << 20, L'N');
    for (const std::wstring& name : {std::wstring(L"\\"), std::wstring(L"Vendor\\Tool"), std::wstring(L".."),
                                     std::wstring(L" . "), tooLong}) {
        Package pkg(L"entry-name");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name +
                            L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
        const e2e::RunResult r = pkg.run(L"/SILENT", std::chrono::seconds(30));
        EXPECT_EQ(r.exitCode, 2u) << testing::PrintToString(name.substr(0, 20));
        EXPECT_FALSE(e2e::PathExists(pkg.path(L"installed"))) << testing::PrintToString(name.substr(0, 20));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, uninstall));
    }
}

void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

// Lines added to the installed record (by someone who can write in the
// program folder but not in the machine's registry) are not obeyed: the
// removal refuses the whole record, and says so.
TEST(RemovalSafety, AChangedRecordIsRefusedAndNothingIsRemoved) {
    Package pkg(L"tampered-record");
    pkg.writeFile(L"victim.txt", "someone else's");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Tamper Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    ASSERT_EQ(pkg.run(L"/SILENT").exitCode, 0u);
    const std::wstring recordPath = pkg.path(L"installed\\KVXun.dat");
    std::wstring record = e2e::ReadUtf16File(recordPath);
    const std::size_t files = record.find(L"<UNINSTALLFILES>\r\n");
    ASSERT_NE(files, std::wstring::npos) << record;
    record.insert(files + 18, pkg.path(L"victim.txt") + L"\r\n");
    WriteUtf16File(recordPath, record);

    bool found = false;
    const e2e::RunResult r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Tamper Probe 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"victim.txt")), "someone else's");
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"installed\\app.exe"))) << "nothing of the record is obeyed";

    // The record as it was installed is obeyed again.
    record.erase(files + 18, pkg.path(L"victim.txt").size() + 2);
    WriteUtf16File(recordPath, record);
    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Tamper Probe 1.0", L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"installed\\app.exe")));
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"victim.txt")), "someone else's");
}

}  // namespace
