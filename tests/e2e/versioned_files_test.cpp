// Libraries with version resources: a newer one already there is kept, an
// older one is replaced after a backup, the SharedDLLs count follows, and
// the installed library registers itself.
#include <gtest/gtest.h>

#include "fixture/package.h"

namespace {

using e2e::Package;

constexpr wchar_t kSharedDlls[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

std::wstring ProbeLibrary(int version) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.rfind(L'\\'));
    return folder + L"\\versioned_probe_v" + std::to_wstring(version) + L".dll";
}

struct LibraryPackage {
    explicit LibraryPackage(const std::wstring& name, int packagedVersion) : pkg(name) {
        shared = pkg.path(L"shared");
        ::CreateDirectoryW(shared.c_str(), nullptr);
        library = shared + L"\\probe.dll";
        ::CopyFileW(ProbeLibrary(packagedVersion).c_str(), pkg.path(L"probe.dll").c_str(), FALSE);
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Library Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                            L"\\probe.dll<TO>" + library + L"\r\n</INSTALL>\r\n",
                            true);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KVX Probe COM");
    }
    ~LibraryPackage() {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            ::RegDeleteValueW(key, library.c_str());
            ::RegCloseKey(key);
        }
    }
    e2e::RunResult run() { return pkg.run(L"/SILENT /D=\"" + pkg.path(L"Library Probe") + L"\""); }
    std::optional<DWORD> count() const { return e2e::ReadRegDword(HKEY_LOCAL_MACHINE, kSharedDlls, library, false); }
    std::optional<DWORD> registeredVersion() const {
        return e2e::ReadRegDword(HKEY_CURRENT_USER, L"Software\\KVX Probe COM", L"Registered", false);
    }
    Package pkg;
    std::wstring shared, library;
};

TEST(VersionedFiles, NewerLibraryAlreadyThereIsKeptAndCountedTwice) {
    LibraryPackage p(L"lib-newer", 1);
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
    ASSERT_TRUE(::CopyFileW(ProbeLibrary(1).c_str(), p.library.c_str(), FALSE));
    auto r = p.run();
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(p.library), e2e::ReadFileBytes(ProbeLibrary(2)));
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
    EXPECT_EQ(p.count(), std::optional<DWORD>(1));
    EXPECT_EQ(p.registeredVersion(), std::optional<DWORD>(1));
}

TEST(VersionedFiles, RollbackUnregistersAndRemovesANewLibrary) {
    LibraryPackage p(L"lib-rollback", 1);
    p.pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Library Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                          L"\\probe.dll<TO>" + p.library + L"\r\n\\missing.txt<TO><PROGRAMFOLDER>\\missing.txt\r\n"
                          L"</INSTALL>\r\n",
                          true);
    auto r = p.run();
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_FALSE(e2e::PathExists(p.library));
    EXPECT_FALSE(p.count().has_value()) << "the count this run added is gone with the file";
    EXPECT_FALSE(p.registeredVersion().has_value()) << "the library was unregistered before it was removed";
}

}  // namespace
