// The missing-requirement dialog as a person meets it: English and German,
// its installer-program form and its web-page form, Cancel ending the run,
// the web page opened in the browser Windows has for .html files, and the
// installer started by its button.  Pictures go to the screenshot folder.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;
using e2e::RunningSetup;

// Builds a package with one custom prerequisite, Probe Runtime 2.0, whose lines come from the
// caller's block. It also holds app.exe and a copy of the prerequisite probe named probe.exe, so a
// block can run probe.exe from its RUNFILE line.
struct DialogPackage {
    DialogPackage(const std::wstring& name, const std::wstring& block) : pkg(name) {
        pkg.writeFile(L"app.exe", "MZ");
        ::CopyFileW((e2e::TestProgramFolder() + L"\\prerequisite_probe.exe").c_str(), pkg.path(L"probe.exe").c_str(), FALSE);
        // The block is spliced in as it is, so a block with several lines must separate them with
        // \r\n itself.
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Dialog Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                            L"<PREREQUISITES>\r\nCUSTOMPREREQUISITE:Probe Runtime 2.0\r\n" +
                                block +
                                L"\r\n/CUSTOMPREREQUISITE\r\n</PREREQUISITES>\r\n"
                                L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                            true);
    }
    Package pkg;
};

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

TEST(MissingRequirementDialog, CancelEndsTheRunInEnglishAndGerman) {
    // The first case passes no language argument and expects the English captions. The second
    // forces German with /LANGFORCE:GERMAN.
    const struct {
        const wchar_t* language;
        const wchar_t* caption;
        const wchar_t* install;
        const wchar_t* cancel;
    } cases[] = {
        {L"", L"Missing Requirement", L"Start Install", L"Cancel"},
        {L"/LANGFORCE:GERMAN", L"Fehlende Voraussetzung", L"Installation starten", L"Abbrechen"},
    };
    for (const auto& c : cases) {
        // FILE names a path that does not exist, so the requirement counts as missing. The test
        // then expects the installer-program form of the dialog, with a Start Install button.
        DialogPackage d(L"requirement-dialog",
                        L"FILE:C:\\nothing-here.txt\r\nACTIONTOTAKE:4\r\nRUNFILENOW:1\r\nRUNFILE:probe.exe install-nothing");
        RunningSetup setup(d.pkg.path(L"Setup.exe"), c.language, d.pkg.folder(), d.pkg.tempFolder());
        HWND dialog = setup.waitForWindow(c.caption, std::chrono::seconds(60));
        ASSERT_NE(dialog, nullptr) << c.caption;
        HWND install = e2e::WaitForChild(dialog, c.install);
        ASSERT_NE(install, nullptr) << c.install;
        e2e::Settle();
        // The picture name ends in "de" when a language switch was passed and "en" when the switch
        // is the empty string.
        e2e::Screenshot(std::wstring(L"missing-requirement-installer-") + (*c.language ? L"de" : L"en"));
        HWND cancel = e2e::FindChildByCaption(dialog, c.cancel);
        ASSERT_NE(cancel, nullptr) << c.cancel;
        // Both buttons have their keys, different ones; Cancel is pressed by its own.
        const wchar_t installKey = e2e::AccessKey(install), cancelKey = e2e::AccessKey(cancel);
        EXPECT_NE(installKey, 0);
        ASSERT_NE(cancelKey, 0);
        EXPECT_NE(installKey, cancelKey);
        // The access key is lower-cased before VkKeyScanW, because the low byte of its result is
        // the virtual-key code. For example, a key of 'C' becomes 'c', and its low byte is 0x43.
        e2e::PressKey(dialog, static_cast<WORD>(::VkKeyScanW(static_cast<wchar_t>(std::towlower(cancelKey))) & 0xFF), true);
        // Cancel is expected to end Setup with exit code 17, and the log must say the component
        // was not installed.
        EXPECT_EQ(setup.waitForExit(), 17u) << c.caption;
        EXPECT_TRUE(Contains(e2e::ReadUtf16File(d.pkg.path(L"Install Log-DialogProbe.txt")),
                             L"A required component, Probe Runtime 2.0, does not exist on the machine and was not "
                             L"installed."));
    }
}

TEST(MissingRequirementDialog, StartInstallRunsTheInstallerAndTheInstallationGoesOn) {
    // The marker lives in a separate package, so it does not exist until the probe's install
    // command writes it. Its absence makes the dialog appear, and its presence afterwards proves
    // the installer ran.
    Package probe(L"requirement-marker");
    const std::wstring marker = probe.path(L"component.txt");
    DialogPackage d(L"requirement-install", L"FILE:" + marker + L"\r\nACTIONTOTAKE:4\r\nRUNFILENOW:1\r\n"
                                            L"RUNFILE:probe.exe install \"" + marker + L"\"");
    const std::wstring target = d.pkg.path(L"installed");
    // /PASSIVE does not hide the dialog: the test still waits for it and clicks Start Install.
    // After that, the installation is expected to finish with code 0 into the /D folder.
    RunningSetup setup(d.pkg.path(L"Setup.exe"), L"/PASSIVE /NOAUTORUN /D=\"" + target + L"\"", d.pkg.folder(),
                       d.pkg.tempFolder());
    HWND dialog = setup.waitForWindow(L"Missing Requirement", std::chrono::seconds(60));
    ASSERT_NE(dialog, nullptr);
    HWND install = e2e::WaitForChild(dialog, L"Start Install");
    ASSERT_NE(install, nullptr);
    e2e::Click(install);
    EXPECT_EQ(setup.waitForExit(), 0u);
    EXPECT_TRUE(e2e::PathExists(marker));
    EXPECT_TRUE(e2e::PathExists(target + L"\\app.exe"));
}

// The probe is made the program Windows opens .html files with, for as long
// as the test runs.
class HtmlBrowser {
public:
    // Points the default value of .html in HKLM at the class KvxProbeBrowser.html, whose open
    // command runs the given program with the file as its argument. The old default value is kept
    // in previous_. If there was none, previous_ stays empty.
    explicit HtmlBrowser(const std::wstring& program) {
        Set(L"Software\\Classes\\.html", L"", L"KvxProbeBrowser.html", previous_);
        std::wstring ignored;
        Set(L"Software\\Classes\\KvxProbeBrowser.html\\shell\\open\\command", L"", L"\"" + program + L"\" \"%1\"",
            ignored);
    }
    // Writes the saved default value back, then deletes the class keys innermost first, because
    // RegDeleteKeyW only removes a key that has no subkeys.
    ~HtmlBrowser() {
        HKEY k;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.html", 0, KEY_WRITE, &k) == ERROR_SUCCESS) {
            ::RegSetValueExW(k, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(previous_.c_str()),
                             static_cast<DWORD>((previous_.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(k);
        }
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\KvxProbeBrowser.html\\shell\\open\\command");
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\KvxProbeBrowser.html\\shell\\open");
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\KvxProbeBrowser.html\\shell");
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\KvxProbeBrowser.html");
    }

private:
    // Opens or creates the key and copies any existing value into old, leaving old unchanged when
    // the read fails. The key is then overwritten with data.
    static void Set(const std::wstring& key, const std::wstring& name, const std::wstring& data, std::wstring& old) {
        HKEY k;
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr);
        wchar_t buffer[512] = L"";
        // One wchar_t is held back, so the value read is at most 1022 of the 1024 bytes. That
        // keeps the buffer's final zero as a terminator.
        DWORD size = sizeof buffer - sizeof(wchar_t);
        if (::RegQueryValueExW(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS)
            old = buffer;
        ::RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(k);
    }
    std::wstring previous_;
};

TEST(MissingRequirementDialog, WebPageButtonOpensThePageInTheBrowser) {
    // ACTIONTOTAKE:2 with WEBPAGE gives the web-page form of the dialog, with its download button.
    DialogPackage d(L"requirement-webpage", L"FILE:C:\\nothing-here.txt\r\nACTIONTOTAKE:2\r\n"
                                            L"WEBPAGE:https://runtime.example/download");
    // The probe is registered before Setup starts, so it is already the .html program when the
    // button opens the page.
    HtmlBrowser browser(d.pkg.path(L"probe.exe"));
    RunningSetup setup(d.pkg.path(L"Setup.exe"), L"", d.pkg.folder(), d.pkg.tempFolder());
    HWND dialog = setup.waitForWindow(L"Missing Requirement", std::chrono::seconds(60));
    ASSERT_NE(dialog, nullptr);
    HWND page = e2e::WaitForChild(dialog, L"Go to download webpage");
    ASSERT_NE(page, nullptr);
    e2e::Settle();
    e2e::Screenshot(L"missing-requirement-webpage-en");
    e2e::Click(page);
    EXPECT_EQ(setup.waitForExit(), 17u);
    const std::wstring seen = d.pkg.path(L"browser-seen.txt");
    // Polls for up to 50 × 100 ms = 5 s, because the probe runs apart from Setup and may write its
    // file after Setup has exited.
    for (int i = 0; i < 50 && !e2e::PathExists(seen); ++i) ::Sleep(100);
    EXPECT_TRUE(Contains(e2e::ReadUtf16File(seen), L"https://runtime.example/download"));
}

}  // namespace
