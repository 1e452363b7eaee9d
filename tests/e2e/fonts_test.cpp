// Fonts installed into the Fonts folder: the file lands there, the Fonts key
// lists it in both registry views, a program started afterwards finds its
// family, and a rollback or the uninstaller takes all of it back out.
#include <gtest/gtest.h>

#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// DejaVu Sans Mono with every "DejaVu" in its names made "KvxPrb": a family
// that neither Windows nor the fonts Wine finds on the machine has.
constexpr wchar_t kFamily[] = L"KvxPrb Sans Mono";

std::string ProbeFontBytes() {
    std::string bytes = e2e::ReadFileBytes(L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansMono.ttf");
    auto replaceAll = [&bytes](const std::string& from, const std::string& to) {
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
    };
    replaceAll("DejaVu", "KvxPrb");
    replaceAll(std::string("\0D\0e\0j\0a\0V\0u", 12), std::string("\0K\0v\0x\0P\0r\0b", 12));
    return bytes;
}

std::wstring FontsFolder() {
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Fonts";
}

struct FontPackage {
    // fileName: a name of its own for each test, as they share the Fonts folder.
    FontPackage(const std::wstring& name, const std::wstring& fileName)
        : pkg(name), file(fileName), installed(FontsFolder() + L"\\" + fileName),
          valueName(fileName.substr(0, fileName.find(L'.')) + L" (TrueType)") {
        const std::string bytes = ProbeFontBytes();
        if (bytes.size() > 1000) pkg.writeFile(file, bytes);
    }
    ~FontPackage() {
        ::DeleteFileW(installed.c_str());
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            HKEY key = nullptr;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS) continue;
            ::RegDeleteValueW(key, valueName.c_str());
            ::RegCloseKey(key);
        }
    }
    // The font item, then the given lines.
    void define(const std::wstring& moreLines) {
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Font Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\nERRORGENERATE:1\r\n"
                            L"\\" + file + L"<TO><&H14>\\" + file + L"\r\n" + moreLines + L"</INSTALL>\r\n",
                            true);
    }
    std::optional<std::wstring> value(bool view64) const {
        return e2e::ReadRegString(HKEY_LOCAL_MACHINE, kFontsKey, valueName, view64);
    }
    // Whether a program started now finds the family.
    bool familyListed() const {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring probe(self);
        probe.resize(probe.rfind(L'\\'));
        auto r = pkg.runProgram(probe + L"\\font_probe.exe", L"\"" + std::wstring(kFamily) + L"\"", pkg.folder());
        return !r.timedOut && r.exitCode == 0;
    }
    Package pkg;
    std::wstring file, installed, valueName;
};

TEST(Fonts, FontIsInstalledIntoTheFontTableAndTheFontsKeyAndUninstalled) {
    FontPackage f(L"font-install", L"kvxprobe-install.ttf");
    ASSERT_TRUE(e2e::PathExists(f.pkg.path(f.file))) << "the DejaVu fonts are installed by scripts/deps.sh";
    ASSERT_FALSE(f.familyListed()) << "the probe family must be new to the system";
    f.define(L"");
    auto r = f.pkg.run(L"/SILENT");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(f.installed), e2e::ReadFileBytes(f.pkg.path(f.file)));
    EXPECT_EQ(f.value(true), std::optional<std::wstring>(f.file));
    EXPECT_EQ(f.value(false), std::optional<std::wstring>(f.file));
    EXPECT_TRUE(f.familyListed());
    const std::wstring log = e2e::ReadUtf16File(f.pkg.path(L"installed\\KVXLastInstallLog.txt"));
    EXPECT_NE(log.find(L" - Font was seemingly successfully added/registered."), std::wstring::npos) << log;
    // The uninstaller removes both values again.
    const std::wstring record = e2e::ReadUtf16File(f.pkg.path(L"installed\\KVXun.dat"));
    for (const wchar_t* view : {L"[64BIT]", L"[32BIT]"})
        EXPECT_NE(record.find(L"DELETEVALUE:" + std::wstring(view) + L"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS "
                                                                   L"NT\\CURRENTVERSION\\Fonts<VALUE>" + f.valueName),
                  std::wstring::npos)
            << view << record;

    bool found = false;
    r = e2e::RunUninstallString(f.pkg, HKEY_LOCAL_MACHINE, L"Font Probe", L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(f.installed)) << "released from the font table, the file goes at once";
    EXPECT_FALSE(f.value(true).has_value());
    EXPECT_FALSE(f.value(false).has_value());
    EXPECT_FALSE(f.familyListed());
}

TEST(Fonts, RollbackTakesTheFontOutAgain) {
    FontPackage f(L"font-rollback", L"kvxprobe-rollback.ttf");
    ASSERT_TRUE(e2e::PathExists(f.pkg.path(f.file)));
    // After the font, a file of the package that another program holds.
    const e2e::HeldFile held(f.pkg, L"held.txt", "held");
    ASSERT_TRUE(held.held());
    f.define(L"\\held.txt<TO><PROGRAMFOLDER>\\held.txt\r\n");
    auto r = f.pkg.run(L"/SILENT");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_FALSE(e2e::PathExists(f.installed));
    EXPECT_FALSE(f.value(true).has_value());
    EXPECT_FALSE(f.value(false).has_value());
    EXPECT_FALSE(f.familyListed());
}

}  // namespace
