// A shell link saved by the shortcut phase reads back with every field it set.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include "engine/shell_link.h"
#include "engine/shortcuts.h"
#include "journal_test_support.h"
#include "session/session.h"

namespace {

// Saves a link with its fields set, then reopens it through the shell's link object and compares
// each field. The file name carries the process id so concurrent runs do not collide, and the file
// is deleted at the end.
TEST(ShellLink, SavedFieldsReadBack) {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    wchar_t temp[MAX_PATH], system[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring target = std::wstring(system) + L"\\notepad.exe";
    const std::wstring path = std::wstring(temp) + L"kvx-link-" + std::to_wstring(::GetCurrentProcessId()) + L".lnk";
    // No working folder is passed, yet the test expects it to read back as the target's folder.
    // The quoted arguments must survive unchanged.
    engine::ShellLinkFields fields{target, L"/x \"y z\"", target, 3, SW_SHOWMAXIMIZED, L"Desc"};
    ASSERT_EQ(engine::SaveShellLink(path, fields), S_OK);

    IShellLinkW* link = nullptr;
    ASSERT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)), S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(file->Load(path.c_str(), STGM_READ), S_OK);
    wchar_t buffer[MAX_PATH];
    // SLGP_RAWPATH asks for the path as stored, and it is compared without regard to case.
    link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
    EXPECT_EQ(_wcsicmp(buffer, target.c_str()), 0) << testing::PrintToString(std::wstring(buffer));
    link->GetArguments(buffer, MAX_PATH);
    EXPECT_STREQ(buffer, L"/x \"y z\"");
    link->GetWorkingDirectory(buffer, MAX_PATH);
    EXPECT_EQ(_wcsicmp(buffer, system), 0);
    int index = -1;
    link->GetIconLocation(buffer, MAX_PATH, &index);
    EXPECT_EQ(index, 3);
    link->GetDescription(buffer, MAX_PATH);
    EXPECT_STREQ(buffer, L"Desc");
    file->Release();
    link->Release();
    // The saved file is opened directly and its fixed header read, so the show command can be
    // checked from the raw bytes.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BYTE header[0x4C] = {};
    DWORD got = 0;
    ::ReadFile(h, header, sizeof header, &got, nullptr);
    ::CloseHandle(h);
    // Wine's link object does not load the show command back, so it is read
    // from the file's header (ShowCommand at offset 0x3C).
    EXPECT_EQ(*reinterpret_cast<DWORD*>(header + 0x3C), static_cast<DWORD>(SW_SHOWMAXIMIZED));
    ::DeleteFileW(path.c_str());
    ::CoUninitialize();
}

// The uninstaller's shortcut points at the installed uninstaller with the
// uninstall definition file as its argument; the shortcut and the folders
// made for it are recorded for removal.
TEST(ShellLink, UninstallerShortcutIsRecordedWithItsFolders) {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    wchar_t temp[MAX_PATH], system[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    ::GetSystemDirectoryW(system, MAX_PATH);
    // A process-specific folder that does not yet exist, so both it and Group are created by the
    // phase and journaled as new folders.
    const std::wstring top = std::wstring(temp) + L"kvx-links-" + std::to_wstring(::GetCurrentProcessId());
    session::Session s;
    s.UninstallerExeName = L"notepad.exe";
    s.UninstallerPath = std::wstring(system) + L"\\notepad.exe";
    s.UninstallDefinitionPath = L"C:\\Program Files\\App\\KVXun.dat";
    definition::ShortcutItem item;
    // Both the mixed-case and the upper-case placeholder resolve to the uninstaller path, so the
    // placeholder is matched without regard to case.
    item.Target = L"<UninstallProgram>";
    // The trailing backslash on Location adds no empty folder level: the link lands at
    // Group\\Uninstall App.lnk.
    item.Location = top + L"\\Group\\";
    item.Name = L"Uninstall App";
    item.IconFile = L"<UNINSTALLPROGRAM>";
    item.WindowState = L"3";
    s.items.Links = {item};
    engine::CreateShortcuts(s);

    const std::wstring path = top + L"\\Group\\Uninstall App.lnk";
    // Only the link file is recorded as an extra file, and the created folders are listed
    // outermost first.
    EXPECT_EQ(journal_test::Listed(s.journal, journal::ChangeKind::ExtraFile), (std::vector<std::wstring>{path}));
    EXPECT_EQ(journal_test::Listed(s.journal, journal::ChangeKind::FolderCreated),
              (std::vector<std::wstring>{top, top + L"\\Group"}));
    IShellLinkW* link = nullptr;
    ASSERT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)), S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(file->Load(path.c_str(), STGM_READ), S_OK);
    wchar_t buffer[MAX_PATH];
    link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
    EXPECT_EQ(_wcsicmp(buffer, s.UninstallerPath.c_str()), 0);
    link->GetArguments(buffer, MAX_PATH);
    // The argument is the definition path exactly as given, with no quotes added although it
    // contains spaces.
    EXPECT_EQ(std::wstring(buffer), s.UninstallDefinitionPath);
    int index = -1;
    link->GetIconLocation(buffer, MAX_PATH, &index);
    EXPECT_EQ(_wcsicmp(buffer, s.UninstallerPath.c_str()), 0);
    // The icon is the uninstaller itself at index 0.
    EXPECT_EQ(index, 0);
    // After release, the link, then Group, then the top folder are removed, innermost first, since
    // a folder must be empty before RemoveDirectoryW can delete it.
    file->Release();
    link->Release();
    ::DeleteFileW(path.c_str());
    ::RemoveDirectoryW((top + L"\\Group").c_str());
    ::RemoveDirectoryW(top.c_str());
    ::CoUninitialize();
}

}  // namespace
