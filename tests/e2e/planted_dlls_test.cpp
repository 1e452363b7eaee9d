// DLLs planted beside the programs: a web page can drop "version.dll" into
// the Downloads folder that Setup.exe is started from.  Windows takes a DLL
// that a program imports by name from the program's folder first (unless it
// is a Known DLL), so a program that imports such a DLL runs the planted
// one's code before its own first line, elevated.  Wine is told to prefer
// DLLs found that way, as Windows does; every planted DLL leaves a mark when
// it is loaded, and no run may leave one.
#include <windows.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

constexpr wchar_t kEntry[] = L"Planted Probe 1.0";
constexpr wchar_t kDefinition[] =
    L"<PROGRAMINFO>\r\nNAME:Planted Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
    L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
    L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>PROGRAMSUSER\\Planted Probe<NAME>Planted Probe\r\n</LINKS>\r\n";

std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// The program a mark names (UTF-16 without a byte-order mark).
std::wstring MarkText(const std::wstring& path) {
    const std::string bytes = e2e::ReadFileBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The marking DLLs, the folder their marks go to, and Wine told to prefer
// them (for the programs this test starts while it lasts).
class PlantedDlls {
public:
    explicit PlantedDlls(const Package& pkg) : marks_(pkg.path(L"marks")) {
        ::CreateDirectoryW(marks_.c_str(), nullptr);
        ::SetEnvironmentVariableW(L"KVX_PLANTED_MARKS", marks_.c_str());
        ::SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (std::wstring(PLANTED_DLL_NAMES) + L"=n,b").c_str());
    }
    ~PlantedDlls() {
        ::SetEnvironmentVariableW(L"KVX_PLANTED_MARKS", nullptr);
        ::SetEnvironmentVariableW(L"WINEDLLOVERRIDES", nullptr);
    }
    PlantedDlls(const PlantedDlls&) = delete;
    PlantedDlls& operator=(const PlantedDlls&) = delete;

    void PlantBeside(const std::wstring& folder) const {
        const std::wstring from = e2e::TestProgramFolder() + L"\\planted";
        const std::vector<std::wstring> dlls = FilesIn(from, L"*.dll");
        ASSERT_FALSE(dlls.empty()) << "no planted DLLs were built";
        for (const std::wstring& dll : dlls)
            ASSERT_TRUE(::CopyFileW((from + L"\\" + dll).c_str(), (folder + L"\\" + dll).c_str(), FALSE)) << "cannot plant";
    }

    // "<dll>-<process id>.mark: <program>" for every planted DLL that was loaded.
    std::vector<std::wstring> Marks() const {
        std::vector<std::wstring> marks;
        for (const std::wstring& name : FilesIn(marks_, L"*.mark"))
            marks.push_back(name + L": " + MarkText(marks_ + L"\\" + name));
        return marks;
    }

private:
    std::wstring marks_;
};

void RemoveEntry() {
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE,
                    (std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kEntry).c_str());
}

// A silent installation from a package folder, then the removal through the
// Add/Remove Programs entry, with the DLLs planted beside Setup.exe and
// beside the installed uninstaller.
TEST(PlantedDlls, SetupAndUninstallerLoadNoDllFromTheirFolder) {
    Package pkg(L"planted");
    PlantedDlls planted(pkg);
    pkg.writeDefinition(kDefinition);
    planted.PlantBeside(pkg.folder());
    const std::wstring target = pkg.path(L"target");

    const auto install = pkg.run(L"/SILENT /D=\"" + target + L"\"");
    EXPECT_EQ(install.exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(target + L"\\app.exe")) << "the installation did its work";
    EXPECT_EQ(planted.Marks(), std::vector<std::wstring>{}) << "Setup.exe loaded a planted DLL";

    const std::vector<std::wstring> uninstallers = FilesIn(target, L"Uninstall*.exe");
    ASSERT_EQ(uninstallers.size(), 1u);
    planted.PlantBeside(target);
    bool found = false;
    const auto removal = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, kEntry, L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(removal.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(target + L"\\app.exe")) << "the removal did its work";
    EXPECT_EQ(planted.Marks(), std::vector<std::wstring>{}) << "the uninstaller loaded a planted DLL";
    RemoveEntry();
}

// The common controls of the wizard come from the system's side-by-side
// store in version 6 (the manifest asks for it), not from the DLL planted
// under their name beside Setup.exe.
TEST(PlantedDlls, WizardGetsTheSystemsCommonControlsVersion6) {
    Package pkg(L"planted-wizard");
    PlantedDlls planted(pkg);
    pkg.writeDefinition(kDefinition);
    planted.PlantBeside(pkg.folder());

    e2e::RunningSetup setup(pkg.path(L"Setup.exe"), L"", pkg.folder(), pkg.tempFolder());
    ASSERT_NE(setup.waitForWindow(L""), nullptr) << "the wizard came up";
    e2e::Settle();
    std::wstring commonControls;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, setup.processId());
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = ::Module32FirstW(snapshot, &module); more; more = ::Module32NextW(snapshot, &module))
        if (::lstrcmpiW(module.szModule, L"comctl32.dll") == 0) commonControls = module.szExePath;
    ::CloseHandle(snapshot);
    std::wstring lower = commonControls;
    ::CharLowerW(lower.data());
    EXPECT_NE(lower.find(L"\\winsxs\\"), std::wstring::npos)
        << "comctl32.dll comes from " << testing::PrintToString(commonControls);
    EXPECT_NE(lower.find(L"common-controls_6595b64144ccf1df_6."), std::wstring::npos)
        << "comctl32.dll comes from " << testing::PrintToString(commonControls);
    EXPECT_EQ(planted.Marks(), std::vector<std::wstring>{}) << "the wizard loaded a planted DLL";
}

// A one-file package started from a folder that holds the planted DLLs.
TEST(PlantedDlls, BundleLoadsNoDllFromItsFolder) {
    Package pkg(L"planted-bundle");
    PlantedDlls planted(pkg);
    const std::wstring package = pkg.path(L"package");
    pkg.writeFile(L"package\\app.exe", "MZ stand-in application");
    pkg.writeFile(L"definition\\KVXset.dat", std::string(kDefinition, kDefinition + std::wcslen(kDefinition)));
    const auto tool = [&](const std::wstring& arguments) {
        return pkg.runProgram(e2e::ShippedDir() + L"\\package-tool.exe", arguments, pkg.folder(),
                              std::chrono::seconds(120)).exitCode;
    };
    ASSERT_EQ(tool(L"embed --setup \"" + e2e::ShippedDir() + L"\\Setup.exe\" --out \"" + package +
                   L"\\Setup.exe\" --definition \"" + pkg.path(L"definition\\KVXset.dat") + L"\""),
              0u);
    const std::wstring downloads = pkg.path(L"downloads");
    ::CreateDirectoryW(downloads.c_str(), nullptr);
    const std::wstring bundle = downloads + L"\\PlantedProbe-Setup.exe";
    ASSERT_EQ(tool(L"bundle \"" + package + L"\" --out \"" + bundle + L"\""), 0u);
    planted.PlantBeside(downloads);

    const std::wstring target = pkg.path(L"target");
    const auto install = pkg.runProgram(bundle, L"/SILENT /D=\"" + target + L"\"", downloads);
    EXPECT_EQ(install.exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(target + L"\\app.exe")) << "the installation did its work";
    EXPECT_EQ(planted.Marks(), std::vector<std::wstring>{}) << "the bundle or its Setup.exe loaded a planted DLL";

    e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, kEntry, L"/AUTO");
    e2e::WaitForUninstallerToFinish();
    RemoveEntry();
}

}  // namespace
