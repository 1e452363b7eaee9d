// A whole silent installation in the tests' own process, and its removal
// by the uninstaller it placed.
#include <gtest/gtest.h>

#include <windows.h>

#include "fileio_test_support.h"
#include "in_process_run.h"

namespace {

const wchar_t kEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\In Process Probe 1.0";

std::wstring EntryValue(const wchar_t* name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEntry, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return {};
    wchar_t text[1024] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : std::wstring();
}

// Runs a command line as the entry gives it and waits for it; its exit code.
DWORD RunAndWait(std::wstring command) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return ::GetLastError();
    ::CloseHandle(pi.hThread);
    ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    return code;
}

TEST(InProcessInstall, ASilentRunInstallsItsFilesAndTheUninstallerTakesThemAway) {
    in_process::Package pkg(L"install");
    pkg.WriteFile(L"app.exe", "MZ");
    pkg.PlaceUninstaller();
    pkg.WriteDefinition(L"<PROGRAMINFO>\r\nNAME:In Process Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    const std::wstring target = pkg.Path(L"target");
    EXPECT_EQ(pkg.Run(L"/SILENT /D=\"" + target + L"\""), 0);
    EXPECT_TRUE(fileio_test::Exists(target + L"\\app.exe"));
    const std::wstring removal = EntryValue(L"QuietUninstallString");
    ASSERT_FALSE(removal.empty()) << "the Add/Remove Programs entry names its removal";

    EXPECT_EQ(RunAndWait(removal), 0u);
    // The uninstaller's own copy goes once it has ended, and the folder with it.
    for (int tries = 0; tries < 100 && fileio_test::Exists(target); ++tries) ::Sleep(100);
    EXPECT_FALSE(fileio_test::Exists(target)) << "the folder the installation made is gone";
    EXPECT_TRUE(EntryValue(L"DisplayName").empty()) << "and so is the entry";
}

}  // namespace
