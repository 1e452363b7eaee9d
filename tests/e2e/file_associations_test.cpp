// File-type associations as a user meets them: after the installation a
// document of the type opens with the installed program when the shell is
// asked to start it, the uninstaller takes the association away again and
// leaves other types alone, and a type the user unticks in the wizard is not
// associated at all.
#include <windows.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

void DeleteClassesTree(const std::wstring& key) {
    ::SHDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    ::SHDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + key).c_str());
}

// What the shell would start for the type's "open" verb.
std::wstring AssociatedCommand(const std::wstring& extension) {
    wchar_t text[1024];
    DWORD size = 1024;
    if (::AssocQueryStringW(0, ASSOCSTR_COMMAND, extension.c_str(), L"open", text, &size) != S_OK) return L"";
    return text;
}

// "start <document>" as a person types it in a console: the shell's own
// lookup of the association starts whatever program it finds.
bool StartOpensDocument(const std::wstring& document) {
    ::DeleteFileW((document + L".opened").c_str());
    std::wstring line = L"start.exe \"" + document + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        return false;
    ::WaitForSingleObject(process.hProcess, 30000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int i = 0; i < 150; ++i) {
        if (e2e::PathExists(document + L".opened")) return true;
        ::Sleep(100);
    }
    return false;
}

std::wstring Definition(const std::wstring& name, const std::wstring& gui, const std::wstring& associations) {
    return L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\n</PROGRAMINFO>\r\n<GUI>\r\n" + gui + L"</GUI>\r\n"
           L"<MISCELLANEOUS>\r\nKEEPLOGFILE:1\r\n" + associations + L"</MISCELLANEOUS>\r\n"
           L"<INSTALL>\r\n\\viewer.exe<TO><PROGRAMFOLDER>\\viewer.exe\r\n</INSTALL>\r\n";
}

TEST(FileAssociations, DocumentOpensWithTheInstalledProgramUntilUninstalled) {
    DeleteClassesTree(L".hlo");
    DeleteClassesTree(L"hlofile");
    // Another program's association, there before the installation.
    const std::wstring other = L".kvxother" + Pid();
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, other.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr),
                  ERROR_SUCCESS);
        const wchar_t type[] = L"otherfile";
        ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(type), sizeof type);
        ::RegCloseKey(key);
    }

    Package pkg(L"assoc");
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\open_probe.exe").c_str(), pkg.path(L"viewer.exe").c_str(),
                            FALSE));
    const std::wstring entry = L"Assoc Probe " + Pid();
    const std::wstring target = pkg.path(L"Assoc Probe");
    pkg.writeDefinition(Definition(entry, L"",
                                   L"FILETYPEASSOCIATE:.hlo<WITH><PROGRAMFOLDER>\\viewer.exe\r\n"
                                   L"FILETYPEASSOCIATE:.xchm<WITH><PROGRAMFOLDER>\\viewer.exe\r\n"),
                        true);
    ASSERT_EQ(pkg.run(L"/SILENT /D=\"" + target + L"\"").exitCode, 0u);

    const std::wstring viewer = target + L"\\viewer.exe";
    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, L".hlo", L"", false), L"hlofile");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, L"hlofile\\DefaultIcon", L"", false), viewer);
    EXPECT_EQ(AssociatedCommand(L".hlo"), L"\"" + viewer + L"\" \"%1\"") << "the path has blanks: quoted";
    EXPECT_EQ(AssociatedCommand(L".xchm"), L"") << "a help-like type is never taken over";
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    EXPECT_NE(log.find(L" - File Association disabled for filetype: .xchm"), std::wstring::npos);

    const std::wstring document = pkg.path(L"letter.hlo");
    pkg.writeFile(L"letter.hlo", "hello");
    EXPECT_TRUE(StartOpensDocument(document)) << "start letter.hlo started the installed program";
    EXPECT_NE(e2e::ReadUtf16File(document + L".opened").find(document), std::wstring::npos);

    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO").exitCode, 0u)
        << testing::PrintToString(e2e::ReadUtf16File(pkg.tempFolder() + L"\\KVXUninstallLog.txt"));
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, L".hlo", L"", false), std::nullopt);
    EXPECT_EQ(AssociatedCommand(L".hlo"), L"");
    HKEY type = nullptr;
    EXPECT_NE(::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"hlofile", 0, KEY_READ, &type), ERROR_SUCCESS) << "the type is gone";
    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, other, L"", false), L"otherfile") << "not ours: untouched";
    DeleteClassesTree(other);
}

TEST(FileAssociations, TypeUntickedInTheWizardIsNotAssociated) {
    DeleteClassesTree(L".hlo");
    DeleteClassesTree(L"hlofile");
    DeleteClassesTree(L".hlq");
    DeleteClassesTree(L"hlqfile");
    Package pkg(L"assoc-wizard");
    pkg.writeFile(L"viewer.exe", "MZ");
    pkg.writeDefinition(Definition(L"Assoc Wizard", L"GUITYPE:WIZARD\r\n",
                                   L"FILETYPEASSOCIATE:.hlo<WITH><PROGRAMFOLDER>\\viewer.exe\r\n"
                                   L"FILETYPEASSOCIATE:.hlq<WITH><PROGRAMFOLDER>\\viewer.exe\r\n"),
                        true);
    const std::wstring target = pkg.path(L"installed");
    e2e::RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Assoc Wizard Install");
    ASSERT_NE(wizard, nullptr);
    e2e::Settle();
    e2e::Screenshot(L"file-associations-folder");
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    HWND hlo = e2e::WaitForChild(wizard, L".hlo");
    ASSERT_NE(hlo, nullptr);
    ASSERT_NE(e2e::WaitForChild(wizard, L".hlq"), nullptr);
    e2e::SetCheck(hlo, false);
    e2e::Settle();
    e2e::Screenshot(L"file-associations-settings");
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    e2e::Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);

    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, L".hlo", L"", false), std::nullopt) << "unticked";
    EXPECT_EQ(e2e::ReadRegString(HKEY_CLASSES_ROOT, L".hlq", L"", false), L"hlqfile") << "left ticked";
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    EXPECT_NE(log.find(L" - File Association disabled for filetype: .hlo <DISABLEDBYUSER>"), std::wstring::npos);
    e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Assoc Wizard", L"/AUTO");
    e2e::WaitForUninstallerToFinish();
    DeleteClassesTree(L".hlq");
    DeleteClassesTree(L"hlqfile");
}

}  // namespace
