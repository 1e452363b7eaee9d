// DLLs planted beside the programs: a web page can drop "version.dll" into
// the Downloads folder that Setup.exe is started from.  Windows takes a DLL
// that a program imports by name from the program's folder first (unless it
// is a Known DLL), so a program that imports such a DLL runs the planted
// one's code before its own first line, elevated.  Wine is told to prefer
// DLLs found that way, as Windows does; every planted DLL leaves a mark when
// it is loaded, and no run may leave one.
#include <windows.h>
#include <shlwapi.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
// DLLs beside the named programs while this lasts.
class PlantedDlls {
public:
    // Wine reads the preference per program name when the program starts
    // (a variable set in this process would not reach the programs it starts).
    PlantedDlls(const Package& pkg, std::vector<std::wstring> programs) : pkg_(pkg), marks_(pkg.path(L"marks")), programs_(std::move(programs)) {
        programs_.push_back(kProbe);
        ::CreateDirectoryW(marks_.c_str(), nullptr);
        ::SetEnvironmentVariableW(L"KVX_PLANTED_MARKS", marks_.c_str());
        const std::wstring names = PLANTED_DLL_NAMES;
        for (const std::wstring& program : programs_) {
            HKEY key = nullptr;
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, (kAppDefaults + program + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
                ADD_FAILURE() << "cannot tell Wine to prefer the planted DLLs";
                continue;
            }
            for (std::size_t start = 0; start < names.size();) {
                std::size_t end = names.find(L',', start);
                if (end == std::wstring::npos) end = names.size();
                const std::wstring dll = names.substr(start, end - start);
                constexpr wchar_t kOrder[] = L"native,builtin";
                ::RegSetValueExW(key, dll.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOrder), sizeof kOrder);
                start = end + 1;
            }
            ::RegCloseKey(key);
        }
    }
    ~PlantedDlls() {
        ::SetEnvironmentVariableW(L"KVX_PLANTED_MARKS", nullptr);
        for (const std::wstring& program : programs_) ::SHDeleteKeyW(HKEY_CURRENT_USER, (kAppDefaults + program).c_str());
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

    // Wine has no Known DLLs: its own versions of them load their
    // dependencies by name, and so from the program's folder, and then call
    // into the planted stand-in.  A program that imports only the Known DLLs
    // Setup.exe imports shows which planted DLLs that brings in; Windows
    // would load none of them, so they are taken away again.
    void LearnWhatWineLoadsItself(const std::wstring& folder) {
        const std::wstring probe = folder + L"\\" + kProbe;
        ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\" + kProbe).c_str(), probe.c_str(), FALSE));
        EXPECT_EQ(pkg_.runProgram(probe, L"", folder).exitCode, 0u);
        for (const std::wstring& name : FilesIn(marks_, L"*.mark")) {
            wineOwn_.push_back(DllOf(name));
            ::DeleteFileW((marks_ + L"\\" + name).c_str());
            ::DeleteFileW((folder + L"\\" + DllOf(name)).c_str());
        }
        std::wstring left;
        for (const std::wstring& dll : wineOwn_) left += L" " + dll;
        if (!left.empty()) std::printf("not planted (Wine loads them for its Known DLLs):%ls\n", left.c_str());
        ::DeleteFileW(probe.c_str());
    }

    // "<dll>-<process id>.mark: <program>" for every planted DLL that was
    // loaded, but for those Wine loads for the Known DLLs themselves.
    std::vector<std::wstring> Marks() const {
        std::vector<std::wstring> marks;
        for (const std::wstring& name : FilesIn(marks_, L"*.mark")) {
            if (std::find(wineOwn_.begin(), wineOwn_.end(), DllOf(name)) != wineOwn_.end()) continue;
            marks.push_back(name + L": " + MarkText(marks_ + L"\\" + name));
        }
        return marks;
    }

private:
    static std::wstring DllOf(const std::wstring& mark) {
        std::wstring dll = mark.substr(0, mark.rfind(L'-'));
        ::CharLowerW(dll.data());
        return dll;
    }

    static inline const std::wstring kAppDefaults = L"Software\\Wine\\AppDefaults\\";
    static inline const std::wstring kProbe = L"known_dlls_probe.exe";
    const Package& pkg_;
    std::wstring marks_;
    std::vector<std::wstring> wineOwn_;
    std::vector<std::wstring> programs_;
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
    PlantedDlls planted(pkg, {L"Setup.exe", L"Uninstall-PlantedProbe.exe", L"KVXUninstall.exe"});
    pkg.writeDefinition(kDefinition);
    planted.PlantBeside(pkg.folder());
    planted.LearnWhatWineLoadsItself(pkg.folder());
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
    PlantedDlls planted(pkg, {L"Setup.exe"});
    pkg.writeDefinition(kDefinition);
    planted.PlantBeside(pkg.folder());
    planted.LearnWhatWineLoadsItself(pkg.folder());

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
    PlantedDlls planted(pkg, {L"PlantedProbe-Setup.exe", L"Setup.exe"});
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
    planted.LearnWhatWineLoadsItself(downloads);

    const std::wstring target = pkg.path(L"target");
    const auto install = pkg.runProgram(bundle, L"/SILENT /D=\"" + target + L"\"", downloads);
    EXPECT_EQ(install.exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(target + L"\\app.exe")) << "the installation did its work";
    EXPECT_EQ(planted.Marks(), std::vector<std::wstring>{}) << "the bundle or its Setup.exe loaded a planted DLL";

    e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, kEntry, L"/AUTO");
    e2e::WaitForUninstallerToFinish();
    RemoveEntry();
}

// The rights each shipped program asks for in its manifest.  Without a level,
// Windows' installer detection elevates any program named like a setup or
// an uninstaller for every user, so a standard user could not remove a
// program he installed for himself; the bootstrapper hands its program back
// unelevated and asks for nothing.
TEST(PlantedDlls, EveryShippedProgramAsksForTheRightsItNeeds) {
    const struct {
        const wchar_t* program;
        const char* level;
    } cases[] = {
        {L"Setup.exe", "highestAvailable"},
        {L"KVXUninstall.exe", "highestAvailable"},
        {L"KVXBootstrap.exe", "asInvoker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.program)));
        HMODULE module = ::LoadLibraryExW((e2e::ShippedDir() + L"\\" + c.program).c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        std::string manifest;
        if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
            const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
            if (bytes != nullptr) manifest.assign(bytes, ::SizeofResource(module, found));
        }
        ::FreeLibrary(module);
        EXPECT_NE(manifest.find(std::string("requestedExecutionLevel level=\"") + c.level + "\""), std::string::npos)
            << manifest;
    }
}

}  // namespace
