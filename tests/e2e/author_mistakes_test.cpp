// A package author's mistakes never reach a user's machine half-done: a line
// Setup.exe would skip, or read otherwise than written, is refused with its
// line before anything changes, and the package check refuses the same
// package.  A definition with accented names installs and goes again whole
// once it is saved with a byte-order mark.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/snapshot.h"
#include "../shared/author_mistakes.h"

namespace {

using e2e::Package;

// Uninstall entry expected for NAME "Mistake Probe" and VERSION 1.0 in kAccented; the unmarked
// test snapshots it to show nothing was written.
const std::wstring kEntry = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mistake Probe 1.0";
// Key that kAccented creates under HKEY_CURRENT_USER; the marked test deletes it at the end in
// case the uninstaller left it.
const std::wstring kProbeKey = L"Software\\KvxMistakeProbe";

// Encodes as UTF-8 with no byte-order mark, as an editor saving without a mark would; the first
// call only sizes the buffer, and empty text gives an empty string.
std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Runs package-tool's check on the package folder and returns its exit code: the tests expect 1
// when it refuses and 0 when it accepts. A timeout fails the test but its code is still returned.
DWORD Check(const Package& pkg) {
    const e2e::RunResult r = pkg.runProgram(e2e::ShippedDir() + L"\\package-tool.exe", L"check .", pkg.folder());
    EXPECT_FALSE(r.timedOut);
    return r.exitCode;
}

// Every mistake of the shared table that the check calls an error: Setup.exe
// names it with its line, ends with the definition's exit code, and nothing
// on the machine has changed.
TEST(AuthorMistakes, SetupRefusesEveryLineItWouldSkipBeforeAnythingChanges) {
    const std::wstring entry = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Probe 1.0";
    // The uninstall entry appears twice, differing only in the last field, beside a per-user key;
    // a change to any of them after the run fails the test.
    const std::vector<e2e::RegistryPlace> keys = {{HKEY_LOCAL_MACHINE, entry, false},
                                                  {HKEY_LOCAL_MACHINE, entry, true},
                                                  {HKEY_CURRENT_USER, L"Software\\Probe", false}};
    int index = 0;
    for (const mistakes::AuthorMistake& c : mistakes::AuthorMistakes()) {
        // Rows not marked fatal are skipped, so index counts fatal rows only: mistake-1, mistake-2
        // and so on.
        if (!c.fatal) continue;
        SCOPED_TRACE(c.what);
        Package pkg(L"mistake-" + std::to_wstring(++index));
        pkg.writeFile(L"app.exe", "MZ");
        std::wstring text;
        for (const std::wstring& line : mistakes::DefinitionOf(c)) text += line + L"\r\n";
        pkg.writeDefinition(text);
        const std::vector<std::wstring> folders = {pkg.folder(), e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY)};
        // Taken before the run and compared with the snapshot after it, so any file or key the
        // refused install touched shows up in Differences.
        const e2e::Snapshot before = e2e::TakeSnapshot(folders, keys, {pkg.tempFolder()}, {folders[1]});

        const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + pkg.path(L"target") + L"\"");
        EXPECT_FALSE(r.timedOut);
        // Every fatal mistake must end silently with exit code 2 and a written error report.
        EXPECT_EQ(r.exitCode, 2u);
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value());
        const std::wstring& said = report->front();
        EXPECT_NE(said.find(c.says), std::wstring::npos) << testing::PrintToString(said);
        EXPECT_NE(said.find(L"Setup definition line " + std::to_wstring(c.line)), std::wstring::npos)
            << testing::PrintToString(said);

        const e2e::Snapshot after = e2e::TakeSnapshot(folders, keys, {pkg.tempFolder()}, {folders[1]});
        const std::vector<std::wstring> changed = e2e::Differences(before, after);
        EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed);
        // The package check must refuse the same definition with 1, so the checker and Setup agree
        // on every fatal row.
        EXPECT_EQ(Check(pkg), 1u) << "the package check lets it through";
    }
}

// One definition used both without and with a byte-order mark; its file name, shortcut name and
// registry value all have non-ASCII letters, so a misread encoding changes every one of them.
const std::wstring kAccented =
    L"<PROGRAMINFO>\r\nNAME:Mistake Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
    L"<INSTALL>\r\n\\r\u00e9sum\u00e9.txt<TO><PROGRAMFOLDER>\\r\u00e9sum\u00e9.txt\r\n</INSTALL>\r\n"
    L"<LINKS>\r\n<PROGRAMFOLDER>\\r\u00e9sum\u00e9.txt<LOCATION>DESKTOPUSER<NAME>Caf\u00e9 \u00e0 la carte\r\n</LINKS>\r\n"
    L"<REGISTRY>\r\nCREATEKEY:HKEY_CURRENT_USER\\Software\\KvxMistakeProbe\r\nSETKEYVALUE:HKEY_CURRENT_USER\\Software\\KvxMistakeProbe<VALUE>Men\u00fc<TO>gr\u00fc\u00dfe\r\n"
    L"</REGISTRY>\r\n";

// Saved by an editor as UTF-8 without a mark, the accented names would be
// read as ANSI: refused, and nothing changes.
TEST(AuthorMistakes, UnmarkedUtf8IsRefusedWithWhatToDo) {
    Package pkg(L"mistake-unmarked");
    pkg.writeFile(L"r\u00e9sum\u00e9.txt", "notes");
    pkg.writeFile(L"bp-kvxsetflag.dat", "");
    // UTF-8 bytes without a mark: Setup must refuse this rather than read the names as ANSI.
    pkg.writeFile(L"KVXset.dat", Utf8(kAccented));
    const std::wstring desktop = e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY);
    const std::vector<e2e::RegistryPlace> keys = {{HKEY_LOCAL_MACHINE, kEntry, false},
                                                  {HKEY_CURRENT_USER, kProbeKey, false}};
    const e2e::Snapshot before = e2e::TakeSnapshot({pkg.folder(), desktop}, keys, {pkg.tempFolder()}, {desktop});

    const e2e::RunResult r = pkg.run(L"/SILENT /D=\"" + pkg.path(L"target") + L"\"");
    EXPECT_EQ(r.exitCode, 2u);
    const auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    // The report has to tell the author how to save the file, not just refuse it.
    EXPECT_NE(report->front().find(L"Save it as UTF-8 with a byte-order mark"), std::wstring::npos)
        << testing::PrintToString(report->front());
    const std::vector<std::wstring> changed =
        e2e::Differences(before, e2e::TakeSnapshot({pkg.folder(), desktop}, keys, {pkg.tempFolder()}, {desktop}));
    EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed);
    EXPECT_EQ(Check(pkg), 1u);
}

TEST(AuthorMistakes, AMarkedUtf8DefinitionInstallsAndRemovesItsAccentedNames) {
    Package pkg(L"mistake-marked");
    pkg.writeFile(L"r\u00e9sum\u00e9.txt", "notes");
    pkg.writeFile(L"bp-kvxsetflag.dat", "");
    // The same bytes after the UTF-8 byte-order mark EF BB BF.
    pkg.writeFile(L"KVXset.dat", "\xEF\xBB\xBF" + Utf8(kAccented));
    // The check has to accept the marked file before the install is run.
    EXPECT_EQ(Check(pkg), 0u);
    const std::wstring target = pkg.path(L"target");
    const std::wstring shortcut = e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Caf\u00e9 \u00e0 la carte.lnk";

    ASSERT_EQ(pkg.run(L"/SILENT /D=\"" + target + L"\"").exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(target + L"\\r\u00e9sum\u00e9.txt"));
    EXPECT_TRUE(e2e::PathExists(shortcut));
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kProbeKey, L"Men\u00fc", false), L"gr\u00fc\u00dfe");
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kEntry, L"DisplayName", false), L"Mistake Probe 1.0");

    bool found = false;
    // found is asserted on its own, so a missing uninstall entry fails as that and not as a wrong
    // exit code.
    const e2e::RunResult removal = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Mistake Probe 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(removal.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(target + L"\\r\u00e9sum\u00e9.txt"));
    EXPECT_FALSE(e2e::PathExists(shortcut));
    // The removal took the accented value and the uninstall entry as well as the file and
    // shortcut.
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, kProbeKey, L"Men\u00fc", false).has_value());
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kEntry, L"DisplayName", false).has_value());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kProbeKey.c_str());
}

}  // namespace
