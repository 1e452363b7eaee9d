// A failure at any step of an installation, or after any of its file
// items, takes back everything the run did: the user's file it overwrote,
// the values it set over old ones and the one it deleted, the keys, files,
// shortcut and Add/Remove Programs entry it made.  Each case is a whole
// silent run of Setup in this process, failing where KVX_FAULT says.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileio_test_support.h"
#include "in_process_run.h"

namespace {

// Keeps only the low byte of each character; the fault names it serves are ASCII.
std::string Utf8(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Appends one entry per folder, ending in a backslash, and one per file with its bytes widened one
// per character, recursing into subfolders. A missing folder adds nothing. Entries come in
// enumeration order, and snapshots are compared as whole vectors.
void ListTree(const std::wstring& folder, const std::wstring& shown, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(shown + name + L"\\");
            ListTree(path, shown + name + L"\\", out);
        } else {
            const fileio::Bytes bytes = fileio_test::ReadRaw(path);
            out.push_back(shown + name + L" = " + std::wstring(bytes.begin(), bytes.end()));
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

// Appends the key itself, then each value (text for REG_SZ, the type number otherwise), then each
// subkey recursively. A key that cannot be opened adds nothing, so an absent key looks the same
// before and after.
void ListKey(HKEY root, const std::wstring& key, REGSAM view, std::vector<std::wstring>& out) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return;
    out.push_back(key + L"\\");
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameSize = 256, type = 0;
        BYTE data[1024] = {};
        DWORD dataSize = sizeof data;
        if (::RegEnumValueW(handle, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        out.push_back(key + L" " + name + L" = " +
                      (type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t*>(data)) : std::to_wstring(type)));
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameSize = 256;
        if (::RegEnumKeyExW(handle, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ListKey(root, key + L"\\" + name, view, out);
    }
    ::RegCloseKey(handle);
}

// Returns an empty string when the folder cannot be found.
std::wstring StartMenuPrograms() {
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, path)) ? std::wstring(path) : L"";
}

class FaultPackage {
public:
    // The process id in the program name and in the value key keeps concurrent runs of this test
    // apart.
    FaultPackage()
        : pkg(L"faults"), program(L"In Process Faults " + std::to_wstring(::GetCurrentProcessId())),
          entry(program + L" 1.0"), valueKey(L"Software\\KvxInProcessFaults" + std::to_wstring(::GetCurrentProcessId())),
          target(pkg.Path(L"Apps\\" + program)) {
        for (const wchar_t* folder : {L"payload", L"payload\\sub", L"Apps", L"Apps\\Shared"})
            ::CreateDirectoryW(pkg.Path(folder).c_str(), nullptr);
        pkg.WriteFile(L"app.exe", "MZ");
        for (int i = 0; i < 3; ++i) pkg.WriteFile(L"payload\\f" + std::to_wstring(i) + L".dat", "content " + std::to_string(i));
        pkg.WriteFile(L"payload\\sub\\deep.dat", "deep");
        pkg.WriteFile(L"common.cfg", "the package's");
        // A file of the user's own sits where the definition overwrites, so rolling back must
        // restore its old content.
        pkg.WriteFile(L"Apps\\Shared\\common.cfg", "the user's own");
        pkg.PlaceUninstaller();
        HKEY key = nullptr;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, valueKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        // The definition sets Existing over its old value and deletes Doomed, so rollback must
        // bring both old values back.
        for (const auto& [name, value] : {std::pair{L"Existing", L"before"}, std::pair{L"Doomed", L"will be deleted"}})
            ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        const std::wstring cu = L"HKEY_CURRENT_USER\\" + valueKey;
        // The definition installs app.exe, the payload tree recursively and, with overwrite on,
        // common.cfg over the user's file. It adds a user Start menu shortcut and sets, deletes
        // and creates registry items under the value key.
        pkg.WriteDefinition(L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                            L"\\payload\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\files\r\n"
                            L"OVERWRITE:1\r\n\\common.cfg<TO>" + pkg.Path(L"Apps\\Shared\\common.cfg") + L"\r\n</INSTALL>\r\n"
                            L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>PROGRAMSUSER<NAME>" + program + L"\r\n</LINKS>\r\n"
                            L"<REGISTRY>\r\nSETKEYVALUE:" + cu + L"<VALUE>Existing<TO>after\r\n"
                            L"DELETEVALUE:" + cu + L"<VALUE>Doomed\r\nCREATEKEY:" + cu + L"\\Made\\Deeper\r\n"
                            L"SETKEYVALUE:" + cu + L"<VALUE>V0<TO>0\r\nSETKEYVALUE:" + cu + L"<VALUE>V1<TO>1\r\n"
                            L"</REGISTRY>\r\n");
    }
    ~FaultPackage() {
        // Removes whatever the final, fault-free run installed, then the whole value key.
        in_process::RemoveInstalled(entry);
        ::SHDeleteKeyW(HKEY_CURRENT_USER, valueKey.c_str());
    }

    // What the run may change, each line a file with its content, a value or a key.
    std::vector<std::wstring> Take() const {
        // Covers the Apps tree, the value key, the uninstall entry in both machine registry views
        // and in the user hive, and whether the shortcut exists.
        std::vector<std::wstring> state;
        ListTree(pkg.Path(L"Apps"), L"Apps\\", state);
        ListKey(HKEY_CURRENT_USER, valueKey, 0, state);
        const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry;
        ListKey(HKEY_LOCAL_MACHINE, uninstall, KEY_WOW64_32KEY, state);
        ListKey(HKEY_LOCAL_MACHINE, uninstall, KEY_WOW64_64KEY, state);
        ListKey(HKEY_CURRENT_USER, uninstall, 0, state);
        if (fileio_test::Exists(StartMenuPrograms() + L"\\" + program + L".lnk")) state.push_back(L"the shortcut");
        return state;
    }

    // The target folder is quoted so its spaces stay part of the /D value.
    int Run() const { return pkg.Run(L"/SILENT /D=\"" + target + L"\""); }

    in_process::Package pkg;
    const std::wstring program, entry, valueKey, target;
};

TEST(InProcessFaults, AFailureAfterAnyStepOrFileItemLeavesTheComputerAsItWas) {
    FaultPackage p;
    const std::vector<std::wstring> before = p.Take();
    std::vector<std::wstring> faults;
    // There are 34 step faults and 3 file-item faults, 37 runs in all, each chosen through
    // KVX_FAULT before its run.
    for (int step = 1; step <= 34; ++step) faults.push_back(L"phase:" + std::to_wstring(step));
    for (int item : {1, 2, 3}) faults.push_back(L"file:" + std::to_wstring(item));
    for (const std::wstring& fault : faults) {
        SCOPED_TRACE(Utf8(fault));
        ::SetEnvironmentVariableW(L"KVX_FAULT", fault.c_str());
        int exitCode = -1;
        std::vector<std::wstring> windows;
        {
            // The watch is scoped so it stops before the checks; a silent run must open no window
            // even when it fails.
            in_process::WindowWatch watch;
            exitCode = p.Run();
            windows = watch.Made();
        }
        // Every injected fault must end the run with the same exit code and leave the snapshot
        // identical to the one taken before.
        EXPECT_EQ(exitCode, 28);
        EXPECT_TRUE(windows.empty()) << testing::PrintToString(windows);
        EXPECT_EQ(p.Take(), before);
    }
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    // Without a fault the same package installs: the failures above were the
    // injected ones, and the state compared is the one a run changes.
    ASSERT_EQ(p.Run(), 0);
    const std::vector<std::wstring> after = p.Take();
    // The installed state must hold the package's common.cfg and the shortcut, and differ from the
    // state before, so the snapshot is shown to see what a run changes.
    EXPECT_NE(std::find(after.begin(), after.end(), L"Apps\\Shared\\common.cfg = the package's"), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), L"the shortcut"), after.end());
    EXPECT_NE(after, before);
}

}  // namespace
