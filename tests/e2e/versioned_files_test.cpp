// Libraries with version resources: a newer one already there is kept, an
// older one is replaced after a backup, the SharedDLLs count follows, and
// the installed library registers itself.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

// SharedDLLs values are named by a file's full path and hold its usage count. The tests read and
// clear the value named by the installed library's path.
constexpr wchar_t kSharedDlls[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Probe libraries are numbered by version; the tests use 1 and 2 to make one copy newer than the
// other.
std::wstring ProbeLibrary(int version) {
    return e2e::TestProgramFolder() + L"\\versioned_probe_v" + std::to_wstring(version) + L".dll";
}

// A package installing probe.dll into a folder inside the package folder rather than the program
// folder. The constructor also clears the probe's registration key so the checks see only this
// run. The destructor removes the SharedDLLs value so the next test starts uncounted.
struct LibraryPackage {
    explicit LibraryPackage(const std::wstring& name, int packagedVersion) : pkg(name) {
        shared = pkg.path(L"shared");
        ::CreateDirectoryW(shared.c_str(), nullptr);
        library = shared + L"\\probe.dll";
        ::CopyFileW(ProbeLibrary(packagedVersion).c_str(), pkg.path(L"probe.dll").c_str(), FALSE);
        // The target is an absolute path, so the library sits outside the program folder named on
        // the command line.
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Library Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                            L"\\probe.dll<TO>" + library + L"\r\n</INSTALL>\r\n",
                            true);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KVX Probe COM");
    }
    ~LibraryPackage() {
        HKEY key = nullptr;
        // If the key cannot be opened for writing there is nothing to clean, and the destructor
        // does nothing.
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            ::RegDeleteValueW(key, library.c_str());
            ::RegCloseKey(key);
        }
    }
    // The program folder is "Library Probe" inside the package folder; test OlderLibrary… finds
    // the backup below it.
    e2e::RunResult run() { return pkg.run(L"/SILENT /D=\"" + pkg.path(L"Library Probe") + L"\""); }
    std::optional<DWORD> count() const { return e2e::ReadRegDword(HKEY_LOCAL_MACHINE, kSharedDlls, library, false); }
    // The test expects this value to hold the version of the library registered last; it reads
    // empty when nothing registered after the constructor cleared the key.
    std::optional<DWORD> registeredVersion() const {
        return e2e::ReadRegDword(HKEY_CURRENT_USER, L"Software\\KVX Probe COM", L"Registered", false);
    }
    Package pkg;
    std::wstring shared, library;
};

TEST(VersionedFiles, NewerLibraryAlreadyThereIsKeptAndCountedTwice) {
    LibraryPackage p(L"lib-newer", 1);
    // A version 2 library is put at the target before installing version 1, with no SharedDLLs
    // value for it.
    ASSERT_TRUE(::CopyFileW(ProbeLibrary(2).c_str(), p.library.c_str(), FALSE));
    auto r = p.run();
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(p.library), e2e::ReadFileBytes(ProbeLibrary(2))) << "the newer file stays";
    // It was on the system without a count: this installation counts for two.
    EXPECT_EQ(p.count(), std::optional<DWORD>(2));
    EXPECT_EQ(p.registeredVersion(), std::optional<DWORD>(2)) << "the existing file is registered again";
}

TEST(VersionedFiles, OlderLibraryIsBackedUpReplacedAndRegistered) {
    LibraryPackage p(L"lib-older", 2);
    // This time the copy already there is the older one, while the package carries version 2.
    ASSERT_TRUE(::CopyFileW(ProbeLibrary(1).c_str(), p.library.c_str(), FALSE));
    auto r = p.run();
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(p.library), e2e::ReadFileBytes(ProbeLibrary(2)));
    // The replaced version 1 is expected under SystemFileBackups\1 in the program folder.
    EXPECT_EQ(e2e::ReadFileBytes(p.pkg.path(L"Library Probe\\SystemFileBackups\\1\\probe.dll")),
              e2e::ReadFileBytes(ProbeLibrary(1)));
    EXPECT_EQ(p.count(), std::optional<DWORD>(2));
    EXPECT_EQ(p.registeredVersion(), std::optional<DWORD>(2));
}

TEST(VersionedFiles, NewLibraryIsCountedOnce) {
    LibraryPackage p(L"lib-new", 1);
    auto r = p.run();
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(p.library), e2e::ReadFileBytes(ProbeLibrary(1)));
    // Nothing was at the target before, so the count starts at one.
    EXPECT_EQ(p.count(), std::optional<DWORD>(1));
    EXPECT_EQ(p.registeredVersion(), std::optional<DWORD>(1));
}

TEST(VersionedFiles, RollbackUnregistersAndRemovesANewLibrary) {
    LibraryPackage p(L"lib-rollback", 1);
    // After the library, a file of the package that another program holds.
    const e2e::HeldFile held(p.pkg, L"held.txt", "held");
    ASSERT_TRUE(held.held());
    // Rewrites the constructor's definition with the held file placed after the library, so the
    // install fails only once the library is copied, counted and registered.
    p.pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Library Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                          L"\\probe.dll<TO>" + p.library + L"\r\n\\held.txt<TO><PROGRAMFOLDER>\\held.txt\r\n"
                          L"</INSTALL>\r\n",
                          true);
    auto r = p.run();
    // Exit code 3 is the failed run that rolled back; the checks below need the rollback to undo
    // all three steps.
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_FALSE(e2e::PathExists(p.library));
    EXPECT_FALSE(p.count().has_value()) << "the count this run added is gone with the file";
    EXPECT_FALSE(p.registeredVersion().has_value()) << "the library was unregistered before it was removed";
}

// A 64-bit package registers its 64-bit library with the native
// regsvr32.exe: the class key lands in the 64-bit registry view only.
constexpr wchar_t kProbeClass64[] = L"Software\\Classes\\CLSID\\{6F1D2A3B-4C5E-4F60-8A71-92B3C4D5E6F7}";

// Opens the class key in the requested registry view only; the opened handle is discarded, since
// only whether the key exists matters.
bool ProbeClassIn(bool view64) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProbeClass64, 0, KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY),
                        &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// The definition is written at each run so a test can append items after the library. The
// destructor deletes InprocServer32 before its parent, because RegDeleteKeyW cannot remove a key
// that still has subkeys.
struct Library64Package {
    explicit Library64Package(const std::wstring& name) : pkg(name) {
        installed = pkg.path(L"Library Probe 64\\com64.dll");
        ::CopyFileW((e2e::TestProgramFolder() + L"\\com64_probe.dll").c_str(), pkg.path(L"com64.dll").c_str(), FALSE);
    }
    ~Library64Package() {
        HKEY classes = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                            &classes) != ERROR_SUCCESS)
            return;
        ::RegDeleteKeyW(classes, L"{6F1D2A3B-4C5E-4F60-8A71-92B3C4D5E6F7}\\InprocServer32");
        ::RegDeleteKeyW(classes, L"{6F1D2A3B-4C5E-4F60-8A71-92B3C4D5E6F7}");
        ::RegCloseKey(classes);
    }
    e2e::RunResult run(const std::wstring& moreLines) {
        // moreLines is inserted after the library item, so any item it adds is processed after the
        // library.
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Library Probe 64\r\nINSTALLAS64BIT:1\r\n</PROGRAMINFO>\r\n"
                            L"<INSTALL>\r\nERRORGENERATE:1\r\n\\com64.dll<TO><PROGRAMFOLDER>\\com64.dll<REG64>\r\n" +
                                moreLines + L"</INSTALL>\r\n",
                            true);
        return pkg.run(L"/SILENT /D=\"" + pkg.path(L"Library Probe 64") + L"\"");
    }
    Package pkg;
    std::wstring installed;
};

TEST(VersionedFiles, SixtyFourBitLibraryIsRegisteredInTheSixtyFourBitView) {
    Library64Package p(L"lib-64");
    ASSERT_TRUE(e2e::PathExists(p.pkg.path(L"com64.dll")));
    // The class key must not be left over from an earlier run, or the later check would prove
    // nothing.
    ASSERT_FALSE(ProbeClassIn(true));
    auto r = p.run(L"");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(p.installed), e2e::ReadFileBytes(p.pkg.path(L"com64.dll")));
    EXPECT_TRUE(ProbeClassIn(true));
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, std::wstring(kProbeClass64) + L"\\InprocServer32", L"", true),
              std::optional<std::wstring>(p.installed))
        << "the library registered itself from where it was installed";
    // Having the key only in the 64-bit view shows that the native regsvr32.exe did the
    // registration.
    EXPECT_FALSE(ProbeClassIn(false)) << "a 32-bit registration would have written here";
}

TEST(VersionedFiles, RollbackUnregistersASixtyFourBitLibrary) {
    Library64Package p(L"lib-64-rollback");
    const e2e::HeldFile held(p.pkg, L"held.txt", "held");
    ASSERT_TRUE(held.held());
    // The held file comes after the library, so the failure happens once the library is
    // registered, and the rollback must unregister it before deleting it.
    auto r = p.run(L"\\held.txt<TO><PROGRAMFOLDER>\\held.txt\r\n");
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_FALSE(e2e::PathExists(p.installed));
    EXPECT_FALSE(ProbeClassIn(true)) << "unregistered through regsvr32 /u before it was removed";
}

}  // namespace
