// A package for Microsoft Access, installed where an Access is registered
// (Wine has none: the test writes the registration an Office installation
// leaves and puts a program of the right width in its folder).  The setup
// finds the Access folder and width from the registry, installs the file
// meant for that width into it, makes the program folder an Access trusted
// location and keeps a fresh Access from showing its first-run prompts; the
// uninstaller takes all of it away and leaves the user's own values alone.
#include <windows.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

std::wstring TestProgramFolder() {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.rfind(L'\\'));
    return folder;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

const std::wstring kOffice = L"SOFTWARE\\Microsoft\\Office\\15.0";
const std::wstring kTrusted = kOffice + L"\\Access\\Security\\Trusted Locations";

void DeleteOfficeKeys() {
    ::SHDeleteKeyW(HKEY_CLASSES_ROOT, L"Access.Application");
    ::SHDeleteKeyW(HKEY_CURRENT_USER, kOffice.c_str());
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY office = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Office", 0, KEY_ALL_ACCESS | view, &office) ==
            ERROR_SUCCESS) {
            ::SHDeleteKeyW(office, L"15.0");
            ::RegCloseKey(office);
        }
    }
}

bool SetValue(HKEY root, const std::wstring& key, REGSAM view, const std::wstring& name, DWORD type,
              const void* data, DWORD size) {
    HKEY k = nullptr;
    if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG rc = ::RegSetValueExW(k, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    ::RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}
bool SetText(HKEY root, const std::wstring& key, REGSAM view, const std::wstring& name, const std::wstring& text) {
    return SetValue(root, key, view, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}
bool SetDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD number) {
    return SetValue(root, key, 0, name, REG_DWORD, &number, sizeof number);
}

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view = 0) {
    HKEY k = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
}

// What an Access 2013 installation registers: the class's current version,
// and its folder in the registry view of its own width, with MSACCESS.EXE
// there (any program of that width stands in for it).
struct FakeAccess {
    std::wstring curVer = L"Access.Application.15";
    std::wstring folder;
    std::wstring registeredPath;  // the InstallRoot "Path" as written
    bool view64 = false;
    std::wstring program;         // what plays MSACCESS.EXE
};

void Register(const FakeAccess& access) {
    ASSERT_TRUE(::CreateDirectoryW(access.folder.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW((TestProgramFolder() + L"\\" + access.program).c_str(),
                            (access.folder + L"\\MSACCESS.EXE").c_str(), FALSE));
    ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, L"Access.Application\\CurVer", 0, L"", access.curVer));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kOffice + L"\\Access\\InstallRoot",
                        access.view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY, L"Path", access.registeredPath));
}

// Removes the installation through its Add/Remove Programs entry, as a
// user would.
void Uninstall(const Package& pkg, const std::wstring& entry, const std::wstring& version = L"1.0") {
    bool found = false;
    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry + L" " + version, L"/AUTO", &found).exitCode, 0u);
    EXPECT_TRUE(found) << "Add/Remove Programs entry of " << testing::PrintToString(entry);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
}

// A package whose prerequisite is an Access run-time (checked by the
// author's checker, special flag 2 or 3) and that carries one file for each
// Access width, to go into the Access folder.  Without a block it has no
// prerequisite.
std::wstring Definition(const std::wstring& name, const std::wstring& block, const std::wstring& version = L"1.0",
                        const std::wstring& programInfo = L"") {
    const std::wstring prerequisites =
        block.empty() ? L""
                      : L"<PREREQUISITES>\r\nCUSTOMPREREQUISITE:Access Runtime\r\n" + block +
                            L"\r\n/CUSTOMPREREQUISITE\r\n</PREREQUISITES>\r\n";
    return L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:" + version + L"\r\nTYPE:APPWITHUPGRADE\r\n" +
           programInfo + L"</PROGRAMINFO>\r\n" + prerequisites +
           L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
           L"\\addin32.dat<TO><ACCESSFOLDER>\\addin32.dat<FLAGS>acc32\r\n"
           L"\\addin64.dat<TO><ACCESSFOLDER>\\addin64.dat<FLAGS>acc64\r\n</INSTALL>\r\n";
}

// The Access run-time is missing at first; the package's own installer puts
// it in place.  OR mode: the checker keeps failing (exit code 2: the 32-bit
// run-time is missing), the installed run-time's file passes the block once
// the installer has run.
std::wstring MissingAccess2013(const Package& pkg) {
    const std::wstring marker = pkg.path(L"runtime-installed.txt");
    return L"SPECIALFLAG:3\r\nMODETOUSE:1\r\nRUNCHECKEXE:probe.exe check-fail NoAccess 2 /VERSION:2013\r\nFILE:" +
           marker + L"\r\nACTIONTOTAKE:4\r\nRUNFILENOW:1\r\nRUNFILE:probe.exe install \"" + marker + L"\"";
}

void WritePackageFiles(const Package& pkg) {
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeFile(L"addin32.dat", "32");
    pkg.writeFile(L"addin64.dat", "64");
    ASSERT_TRUE(::CopyFileW((TestProgramFolder() + L"\\prerequisite_probe.exe").c_str(), pkg.path(L"probe.exe").c_str(),
                            FALSE));
}

// The Access folder comes from the registry view Access registered it in,
// and its width from its MSACCESS.EXE; a registration that names no real
// Access version or folder gives none, and then nothing is inserted.
TEST(OfficeSettings, AccessFolderAndWidthComeFromTheRegisteredAccess) {
    struct Case {
        const wchar_t* label;
        const wchar_t* curVer;
        bool view64;
        const wchar_t* program;
        bool trailingBackslash;
        const wchar_t* bits;  // nullptr: no Access folder
    };
    const Case cases[] = {
        {L"32-bit Access", L"Access.Application.15", false, L"open_probe.exe", true, L"32"},
        {L"64-bit Access", L"Access.Application.15", true, L"com64_probe.dll", true, L"64"},
        {L"no Access 13", L"Access.Application.13", false, L"open_probe.exe", true, nullptr},
        {L"path without backslash", L"Access.Application.15", false, L"open_probe.exe", false, nullptr},
    };
    for (const Case& c : cases) {
        if (c.view64 && !e2e::WindowsIs64Bit()) continue;
        DeleteOfficeKeys();
        Package pkg(L"access-folder");
        WritePackageFiles(pkg);
        const std::wstring folder = pkg.path(L"Office15");
        Register({c.curVer, folder, folder + (c.trailingBackslash ? L"\\" : L""), c.view64, c.program});
        pkg.writeDefinition(Definition(L"Access Folder " + Pid(), L"SPECIALFLAG:2\r\nRUNCHECKEXE:probe.exe check-pass"),
                            true);
        const std::wstring target = pkg.path(L"installed");
        ASSERT_EQ(pkg.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"").exitCode, 0u) << c.label;
        const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
        EXPECT_TRUE(Contains(log, L" - The Access folder was not obtained in std way, trying again\r\n")) << c.label;
        if (c.bits != nullptr) {
            EXPECT_TRUE(Contains(log, L" - Access folder to use for install: " + folder + L"\r\n")) << c.label << log;
            EXPECT_TRUE(Contains(log, L" - Access bits to use for install: " + std::wstring(c.bits) + L"\r\n"))
                << c.label << log;
            EXPECT_TRUE(Contains(log, L" - BEGIN inserting the Access path into the KVXset.dat file\r\n")) << c.label;
            EXPECT_EQ(e2e::PathExists(folder + L"\\addin32.dat"), std::wstring(c.bits) == L"32") << c.label;
            EXPECT_EQ(e2e::PathExists(folder + L"\\addin64.dat"), std::wstring(c.bits) == L"64") << c.label;
        } else {
            EXPECT_TRUE(Contains(log, L" - Access folder to use for install: \r\n")) << c.label << log;
            EXPECT_TRUE(Contains(log, L" - No Access folder was found, so the Access paths in the KVXset.dat file "
                                      L"are left as they are\r\n"))
                << c.label << log;
            EXPECT_FALSE(Contains(log, L"BEGIN inserting the Access path")) << c.label << ": no empty frame";
            EXPECT_TRUE(Contains(log, L" - Flag acc32 found but Access 32bit NOT found - ignoring this item."))
                << c.label;
            EXPECT_FALSE(e2e::PathExists(folder + L"\\addin32.dat")) << c.label;
        }
        Uninstall(pkg, L"Access Folder " + Pid());
    }
    DeleteOfficeKeys();
}

// The folder and width the checker reports are taken as they are: the
// registry is not asked.
TEST(OfficeSettings, AccessFolderTheCheckerReportsIsUsed) {
    DeleteOfficeKeys();
    Package pkg(L"access-checker");
    WritePackageFiles(pkg);
    const std::wstring folder = pkg.path(L"Reported");
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    pkg.writeDefinition(Definition(L"Access Checker " + Pid(),
                                   L"SPECIALFLAG:2\r\nRUNCHECKEXE:probe.exe check-report \"" + folder + L"\" 64"),
                        true);
    const std::wstring target = pkg.path(L"installed");
    ASSERT_EQ(pkg.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"").exitCode, 0u);
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    EXPECT_FALSE(Contains(log, L"not obtained in std way")) << log;
    EXPECT_TRUE(Contains(log, L" - Access folder to use for install: " + folder + L"\r\n")) << log;
    EXPECT_TRUE(Contains(log, L" - Access bits to use for install: 64\r\n")) << log;
    EXPECT_TRUE(e2e::PathExists(folder + L"\\addin64.dat"));
    EXPECT_FALSE(e2e::PathExists(folder + L"\\addin32.dat"));
    Uninstall(pkg, L"Access Checker " + Pid());
}

// A package without an Office prerequisite has no Access step at all.
TEST(OfficeSettings, PackageWithoutAnOfficePrerequisiteHasNoAccessStep) {
    Package pkg(L"access-none");
    WritePackageFiles(pkg);
    pkg.writeDefinition(Definition(L"Access None " + Pid(), L""), true);
    const std::wstring target = pkg.path(L"installed");
    ASSERT_EQ(pkg.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"").exitCode, 0u);
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    EXPECT_FALSE(Contains(log, L"Access folder")) << log;
    EXPECT_FALSE(Contains(log, L"Trusted Location")) << log;
    Uninstall(pkg, L"Access None " + Pid());
}

// The Access run-time is missing at first; once the package's own
// installer has put it in place, the installation trusts the program folder in every
// Access version and writes the first-run values of the Access it asked
// for, as registry statements with their undo lines.
TEST(OfficeSettings, TrustedLocationAndFirstRunValuesComeAndGoWithTheProgram) {
    DeleteOfficeKeys();
    Package pkg(L"access-office");
    WritePackageFiles(pkg);
    const std::wstring folder = pkg.path(L"Office15");
    Register({L"Access.Application.15", folder, folder + L"\\", false, L"open_probe.exe"});
    // The user's own: another program's trusted location, and a value the
    // first-run settings would otherwise set.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kTrusted + L"\\Location1", 0, L"Path", L"C:\\Theirs\\"));
    ASSERT_TRUE(SetDword(HKEY_CURRENT_USER, kOffice + L"\\Common", L"qmenable", 1));

    const std::wstring entry = L"Access Office " + Pid();
    pkg.writeDefinition(Definition(entry, MissingAccess2013(pkg)), true);
    const std::wstring target = pkg.path(L"installed");
    ASSERT_EQ(pkg.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"").exitCode, 0u);

    // Trusted in the user's hive, past the location already there, and (an
    // installation for all users) in both views of the machine's.
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kTrusted + L"\\Location2", L"Path", false), target + L"\\");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kTrusted + L"\\Location2", L"Description", false),
              entry + L" 1.0");
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kTrusted + L"\\Location2", L"AllowSubfolders", false), 1u);
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kTrusted + L"\\Location1", L"Path", false), L"C:\\Theirs\\");
    for (bool view64 : {false, true})
        EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kTrusted + L"\\Location1", L"Path", view64), target + L"\\")
            << "64-bit view: " << view64;
    // First run: created where missing, the user's own value kept.
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\Common\\General", L"ShownFirstRunOptin", false), 1u);
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\Common\\PTWatson", L"PTWOptIn", false), 0u);
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\FirstRun", L"disablemovie", false), 1u);
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\Common", L"qmenable", false), 1u);
    EXPECT_TRUE(e2e::PathExists(folder + L"\\addin32.dat")) << "the 32-bit Access got its file";

    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + kOffice;
    const std::wstring lm = L"HKEY_LOCAL_MACHINE\\" + kOffice;
    const std::size_t registry = log.find(L" - BEGIN Processing Registry\r\n");
    ASSERT_NE(registry, std::wstring::npos) << log;
    for (const wchar_t* line :
         {L" - Added Office First Run info for version 15.0 to be installed during Registry operations later.",
          L" - Added Access Trusted Location info for all versions from 2007 and greater to be installed during "
          L"Registry operations later."})
        EXPECT_LT(log.find(line), registry) << testing::PrintToString(line);
    for (const std::wstring& line :
         {L" - CREATEKEY:" + cu + L"\\Access\\Security\\Trusted Locations\\Location2 [32-bit registry]\r\n",
          L" - CREATEKEY:" + lm + L"\\Access\\Security\\Trusted Locations\\Location1 [64-bit registry]\r\n",
          L" - " + cu + L"\\Access\\Security\\Trusted Locations\\Location2<VALUE>Path<TO>" + target +
              L"\\ [32-bit registry]\r\n",
          L" - " + cu + L"\\Common\\General<VALUE>ShownFirstRunOptin<TO>1<TYPE>DWORD<IF><NOTEXIST> [32-bit registry]\r\n",
          L" - " + cu + L"\\Common<VALUE>qmenable<TO>0<TYPE>DWORD<IF><NOTEXIST> [32-bit registry]\r\n"})
        EXPECT_GT(log.find(line, registry), registry) << testing::PrintToString(line) << log.substr(registry);

    const std::wstring undo = e2e::ReadUtf16File(target + L"\\KVXun.dat");
    EXPECT_TRUE(Contains(undo, L"ACCESSOFFICEFIRSTRUNADDED:15.0,\r\n")) << undo;
    for (const std::wstring& line :
         {L"\r\nDELETEKEY:[32BIT]" + cu + L"\\Access\\Security\\Trusted Locations\\Location2\r\n",
          L"\r\nDELETEKEY:[64BIT]" + lm + L"\\Access\\Security\\Trusted Locations\\Location1\r\n",
          L"\r\nDELETEKEY:[32BIT]" + cu + L"\\Common\\General\r\n"})
        EXPECT_TRUE(Contains(undo, line)) << testing::PrintToString(line) << undo;
    EXPECT_FALSE(Contains(undo, L"qmenable")) << "a value the setup did not write is not undone";

    Uninstall(pkg, entry);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTrusted + L"\\Location2"));
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kTrusted + L"\\Location1", view)) << view;
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kOffice + L"\\Common\\General"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kOffice + L"\\FirstRun"));
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kTrusted + L"\\Location1", L"Path", false), L"C:\\Theirs\\")
        << "another program's location stays";
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\Common", L"qmenable", false), 1u)
        << "the user's own value stays";
    EXPECT_FALSE(e2e::PathExists(folder + L"\\addin32.dat"));
    DeleteOfficeKeys();
}

// Removing the old version takes its first-run values away; the upgrade,
// which has no Access prerequisite of its own, writes them again for the
// versions the old installation recorded, and its own removal takes them.
TEST(OfficeSettings, AnUpgradeWritesTheOldVersionsFirstRunValuesAgain) {
    DeleteOfficeKeys();
    const std::wstring entry = L"Access Upgrade " + Pid();
    Package v1(L"access-v1");
    WritePackageFiles(v1);
    const std::wstring folder = v1.path(L"Office15");
    Register({L"Access.Application.15", folder, folder + L"\\", false, L"open_probe.exe"});
    v1.writeDefinition(Definition(entry, MissingAccess2013(v1)), true);
    const std::wstring target = v1.path(L"installed");
    ASSERT_EQ(v1.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"").exitCode, 0u);
    ASSERT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\FirstRun", L"disablemovie", false), 1u);

    Package v2(L"access-v2");
    WritePackageFiles(v2);
    v2.writeDefinition(Definition(entry, L"", L"2.0", L"UPGRADETHIS:" + entry + L" 1.0\r\n"), true);
    ASSERT_EQ(v2.run(L"/SILENT /NOAUTORUN /D=\"" + target + L"\"").exitCode, 0u);
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    EXPECT_TRUE(Contains(log, L" - The OLD version was removed")) << log;
    EXPECT_TRUE(Contains(log, L" - Added Office First Run info for version 15.0 to be installed during Registry "
                              L"operations later."))
        << log;
    // The key is made again: the old version's removal had taken it.
    EXPECT_TRUE(Contains(log, L" - CREATEKEY:HKEY_CURRENT_USER\\" + kOffice + L"\\FirstRun [32-bit registry]\r\n"))
        << log;
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\FirstRun", L"disablemovie", false), 1u);
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, kOffice + L"\\Common\\General", L"ShownFirstRunOptin", false), 1u);
    EXPECT_TRUE(Contains(e2e::ReadUtf16File(target + L"\\KVXun.dat"), L"ACCESSOFFICEFIRSTRUNADDED:15.0,\r\n"));

    Uninstall(v2, entry, L"2.0");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kOffice + L"\\FirstRun"));
    DeleteOfficeKeys();
}

}  // namespace
