// The wizard and the unattended runs as people and deployment scripts meet
// them: screens, buttons, the folder browser, the progress notice, exit
// codes.  Every screen is saved as a picture in the build's screenshots
// folder for a look by eye.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Click;
using e2e::FindChildByCaption;
using e2e::Package;
using e2e::RunningSetup;
using e2e::Screenshot;
using e2e::WaitForChild;

const std::wstring kLicence =
    L"<DISCLAIMER>\r\nProbe licence\r\n\r\nYou may use the probe on any number of computers.\r\n</DISCLAIMER>\r\n";

std::wstring Definition(const std::wstring& gui, const std::wstring& extra = L"") {
    return L"<PROGRAMINFO>\r\nNAME:Wizard Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<GUI>\r\n" + gui +
           L"DESKTOPCHECKVISIBLE:1\r\n</GUI>\r\n" + extra +
           L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
           L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>Wizard Probe\r\n</LINKS>\r\n";
}

std::wstring Misc(const std::wstring& lines) { return L"<MISCELLANEOUS>\r\n" + lines + L"</MISCELLANEOUS>\r\n"; }

// Each package installs into a folder of its own unless the test names one,
// so no test meets another's installed files.
RunningSetup Start(const Package& pkg, const std::wstring& arguments) {
    std::wstring all = arguments;
    if (all.find(L"/D=") == std::wstring::npos) all += L" /D=\"" + pkg.path(L"installed") + L"\"";
    return RunningSetup(pkg.path(L"Setup.exe"), all, pkg.folder(), pkg.tempFolder());
}

using e2e::Settle;

TEST(Wizard, InstallsAsAPersonWould) {
    Package pkg(L"wizard-person");
    pkg.writeDefinition(Definition(L"SHOWWELCOME:1\r\n", kLicence +
                                                             Misc(L"OPENPROGRAM:<PROGRAMFOLDER>\\app.exe\r\n"
                                                                  L"OPENREADME:<PROGRAMFOLDER>\\readme.txt\r\n")));
    pkg.writeFile(L"app.exe", "MZ");
    const std::wstring chosen = pkg.folder() + L"\\chosen\\Wizard Probe";
    // The default folder is what this test looks at; it then chooses its own.
    RunningSetup setup(pkg.path(L"Setup.exe"), L"", pkg.folder(), pkg.tempFolder());

    // The splash comes first and fades before the wizard appears.
    HWND splash = setup.waitForWindow(L"");
    ASSERT_NE(splash, nullptr);
    Screenshot(L"wizard-0-splash");
    HWND wizard = setup.waitForWindow(L"Wizard Probe Install");
    ASSERT_NE(wizard, nullptr);
    Settle();
    Screenshot(L"wizard-1-folder");

    EXPECT_EQ(e2e::ChooseFolderThroughChange(setup, wizard, chosen, L"wizard"),
              std::optional<std::wstring>(L"C:\\Program Files (x86)\\Wizard Probe 1.0"));

    HWND desktop = WaitForChild(wizard, L"Place shortcut on Desktop");
    ASSERT_NE(desktop, nullptr);
    e2e::SetCheck(desktop, false);
    Settle();
    EXPECT_EQ(::SendMessageW(desktop, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(WaitForChild(wizard, L"Next >"));

    HWND agree = WaitForChild(wizard, L"I have read this, understand it, and agree to it");
    ASSERT_NE(agree, nullptr);
    Settle();
    Screenshot(L"wizard-4-licence");
    HWND next = FindChildByCaption(wizard, L"Next >");
    EXPECT_FALSE(::IsWindowEnabled(next)) << "Next waits for the agreement";
    Click(agree);
    Settle();
    EXPECT_TRUE(::IsWindowEnabled(next));
    Click(next);
    // A loaded machine may take longer than a settle to start installing;
    // the bar then stays up for the installing screen's minimum display.
    HWND progress = nullptr;
    for (int tries = 0; tries < 100 && progress == nullptr; ++tries) {
        ::Sleep(100);
        progress = e2e::FindChildByClass(wizard, L"msctls_progress32");
    }
    ASSERT_NE(progress, nullptr);
    Screenshot(L"wizard-5-installing");

    HWND ok = WaitForChild(wizard, L"OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_GT(::SendMessageW(progress, PBM_GETPOS, 0, 0), 0) << "the bar moved";
    Settle();
    Screenshot(L"wizard-6-finish");
    // Nothing is started at the end: both offers are declined.
    e2e::SetCheck(WaitForChild(wizard, L"Open the Wizard Probe program when you click OK"), false);
    e2e::SetCheck(WaitForChild(wizard, L"Open the README file when you click OK"), false);
    Settle();
    Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);
    EXPECT_TRUE(e2e::PathExists(chosen)) << "the chosen folder was made";
    EXPECT_FALSE(e2e::PathExists(e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Wizard Probe.lnk"))
        << "the Desktop box the person unticked keeps its shortcut out";
}

// Files already in the chosen folder send the user back to the first
// screen; the folder chosen then is the one the files go to.
TEST(Wizard, FilesInTheWaySendTheUserBackToChooseAnotherFolder) {
    Package pkg(L"wizard-goback");
    const std::wstring occupied = pkg.path(L"occupied");
    const std::wstring chosen = pkg.path(L"second choice");
    ::CreateDirectoryW(occupied.c_str(), nullptr);
    pkg.writeFile(L"occupied\\app.exe", "old");
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(Definition(L""));
    RunningSetup setup = Start(pkg, L"/D=\"" + occupied + L"\"");
    HWND wizard = setup.waitForWindow(L"Wizard Probe Install");
    ASSERT_NE(wizard, nullptr);
    Click(WaitForChild(wizard, L"Next >"));

    HWND notice = setup.waitForWindow(L"Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(WaitForChild(notice, L"One or more of the files that need to be installed already exist in the folder "
                                   L"you specified to install to. You will need to choose a different folder to "
                                   L"install to."),
              nullptr);
    Click(WaitForChild(notice, L"OK"));

    HWND change = WaitForChild(wizard, L"Change");
    ASSERT_NE(change, nullptr) << "back on the first screen";
    e2e::ClickLabel(change);
    HWND browser = setup.waitForWindow(L"Select Folder");
    ASSERT_NE(browser, nullptr);
    HWND text = e2e::FindChildByClass(browser, L"Edit");
    ASSERT_NE(text, nullptr);
    for (int i = 0; i < 50 && e2e::WindowText(text).empty(); ++i) ::Sleep(100);
    e2e::TypeText(text, chosen);
    Settle();
    Click(WaitForChild(browser, L"OK"));
    HWND question = setup.waitForWindow(L"Question");
    ASSERT_NE(question, nullptr);
    Click(WaitForChild(question, L"Yes"));
    Settle();
    Click(WaitForChild(wizard, L"Next >"));
    HWND ok = WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);
    EXPECT_EQ(e2e::ReadFileBytes(chosen + L"\\app.exe"), "MZ");
    EXPECT_EQ(e2e::ReadFileBytes(occupied + L"\\app.exe"), "old");
}

// A folder of the user as a whole is no program folder: the user is told and
// stays on the first screen to choose another.
TEST(Wizard, AShellFolderIsRefusedAndTheUserChoosesAgain) {
    Package pkg(L"wizard-shellfolder");
    pkg.writeDefinition(Definition(L""));
    const std::wstring documents = e2e::ShellFolder(CSIDL_PERSONAL);
    RunningSetup setup = Start(pkg, L"/D=\"" + documents + L"\"");
    HWND wizard = setup.waitForWindow(L"Wizard Probe Install");
    ASSERT_NE(wizard, nullptr);
    Click(WaitForChild(wizard, L"Next >"));
    HWND notice = setup.waitForWindow(L"Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(WaitForChild(notice, L"Error: " + documents +
                                       L" belongs to Windows or to all of your files, and cannot be this program's own "
                                       L"folder. Please choose a folder of its own, such as " +
                                       documents + L"\\Wizard Probe."),
              nullptr);
    Click(WaitForChild(notice, L"OK"));
    EXPECT_NE(WaitForChild(wizard, L"Change"), nullptr) << "back on the first screen";
    e2e::CloseWindow(wizard);
    EXPECT_EQ(setup.waitForExit(), 22u);
    EXPECT_FALSE(e2e::PathExists(documents + L"\\app.exe"));
}

TEST(Wizard, PictureButtonLookAndCancelOnTheFirstScreen) {
    Package pkg(L"wizard-pictures");
    pkg.writeDefinition(Definition(L"GUITYPE:WIZARD\r\n"));
    RunningSetup setup = Start(pkg, L"");
    HWND wizard = setup.waitForWindow(L"Wizard Probe Install");
    ASSERT_NE(wizard, nullptr);
    Settle();
    Screenshot(L"wizard-picture-buttons");
    ASSERT_NE(WaitForChild(wizard, L"Next"), nullptr);
    e2e::CloseWindow(wizard);
    EXPECT_EQ(setup.waitForExit(), 22u);
}

// The colour of the screen at a point near a window's top right corner
// (inside its face, away from its picture and caption).
COLORREF FaceColour(HWND window) {
    RECT rc{};
    ::GetWindowRect(window, &rc);
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, rc.right - 5, rc.top + 5);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

COLORREF FaceColourOnceSettled(HWND window, COLORREF from) {
    COLORREF colour = FaceColour(window);
    for (int i = 0; i < 30 && colour == from; ++i) {
        ::Sleep(100);
        colour = FaceColour(window);
    }
    return colour;
}

TEST(Wizard, PictureButtonShowsItsHoverImageUnderTheMouse) {
    Package pkg(L"wizard-hover");
    pkg.writeDefinition(Definition(L"GUITYPE:WIZARD\r\n"));
    RunningSetup setup = Start(pkg, L"");
    HWND wizard = setup.waitForWindow(L"Wizard Probe Install");
    ASSERT_NE(wizard, nullptr);
    HWND next = WaitForChild(wizard, L"Next");
    ASSERT_NE(next, nullptr);
    Settle();
    RECT button{}, form{};
    ::GetWindowRect(next, &button);
    ::GetWindowRect(wizard, &form);
    const COLORREF normal = FaceColour(next);
    ::SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    const COLORREF lit = FaceColourOnceSettled(next, normal);
    EXPECT_NE(lit, normal) << "the button lights up under the mouse";
    Screenshot(L"wizard-picture-button-hover");
    // Over the form (its left picture) the normal image comes back.
    ::SetCursorPos(form.left + 40, form.top + 120);
    EXPECT_EQ(FaceColourOnceSettled(next, lit), normal);
    e2e::CloseWindow(wizard);
    EXPECT_EQ(setup.waitForExit(), 22u);
}

TEST(Wizard, NoFinishScreenWithNoInstSuccessMsg) {
    Package pkg(L"wizard-nofinish");
    pkg.writeDefinition(Definition(L""));
    RunningSetup setup = Start(pkg, L"/NOINSTSUCCESSMSG");
    HWND wizard = setup.waitForWindow(L"Wizard Probe Install");
    ASSERT_NE(wizard, nullptr);
    Click(WaitForChild(wizard, L"Next >"));
    EXPECT_EQ(setup.waitForExit(), 0u);
}

// The screens in two languages whose texts are longer or drawn in another
// script, for a look by eye.
TEST(Wizard, ScreensInGermanAndJapanese) {
    for (const wchar_t* language : {L"German", L"Japanese"}) {
        Package pkg(std::wstring(L"wizard-") + language);
        pkg.writeDefinition(Definition(L"", kLicence));
        RunningSetup setup = Start(pkg, std::wstring(L"/LANGFORCE:") + language);
        HWND wizard = setup.waitForWindow(L"Wizard Probe");
        ASSERT_NE(wizard, nullptr);
        Settle();
        Screenshot(std::wstring(L"wizard-") + language + L"-1-folder");
        // Next is the Enter button of the first screen.
        const auto id = ::SendMessageW(wizard, DM_GETDEFID, 0, 0);
        ASSERT_EQ(HIWORD(id), DC_HASDEFID);
        HWND next = ::GetDlgItem(wizard, LOWORD(id));
        ASSERT_NE(next, nullptr);
        Click(next);
        Settle();
        Screenshot(std::wstring(L"wizard-") + language + L"-2-licence");
        e2e::CloseWindow(wizard);
        EXPECT_EQ(setup.waitForExit(), 22u);
    }
}

TEST(Unattended, PassiveShowsOnlyTheProgressNotice) {
    Package pkg(L"passive");
    pkg.writeDefinition(Definition(L"", kLicence));
    RunningSetup setup = Start(pkg, L"/PASSIVE");
    std::vector<std::wstring> titles;
    bool pictured = false;
    while (!setup.exited()) {
        for (HWND window : setup.windows()) {
            const std::wstring title = e2e::WindowText(window);
            // A window that closed between the listing and the reading has
            // no text left to read.
            if (!::IsWindow(window)) continue;
            if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(title);
            if (!pictured) {
                Screenshot(L"passive-notice");
                pictured = true;
            }
        }
        ::Sleep(50);
    }
    EXPECT_EQ(setup.waitForExit(), 0u);
    ASSERT_EQ(titles.size(), 1u) << testing::PrintToString(titles);
    EXPECT_EQ(titles[0], L"Installing Wizard Probe.");
}

TEST(Unattended, SilentShowsNoWindowAtAll) {
    Package pkg(L"silent");
    pkg.writeDefinition(Definition(L"SHOWWELCOME:1\r\n", kLicence + L"<MISCELLANEOUS>\r\nMSGONSTARTUP:Hello\r\n</MISCELLANEOUS>\r\n"));
    RunningSetup setup = Start(pkg, L"/SILENT");
    bool seen = false;
    while (!setup.exited()) {
        seen = seen || !setup.windows().empty();
        ::Sleep(20);
    }
    EXPECT_EQ(setup.waitForExit(), 0u);
    EXPECT_FALSE(seen);
}

TEST(Unattended, NeededRestartBecomesExitCode3010WhenForbidden) {
    for (const wchar_t* arguments : {L"/SILENT /NORESTART", L"/passive /norestart", L"/SILENT /IU"}) {
        Package pkg(L"norestart");
        pkg.writeDefinition(Definition(L"", Misc(L"REBOOT:1\r\n")));
        EXPECT_EQ(pkg.run(arguments).exitCode, 3010u) << arguments;
    }
}

TEST(Unattended, DefaultFolderFromTheCommandLine) {
    Package pkg(L"dswitch");
    pkg.writeDefinition(Definition(L""));
    // Quoted: the whole path, "/" included; unquoted: up to the next "/".
    const std::wstring quoted = pkg.folder() + L"\\quoted/inner";
    EXPECT_EQ(pkg.run(L"/D=\"" + quoted + L"\" /SILENT").exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(pkg.folder() + L"\\quoted\\inner"));
    // Another product: the same one again would end as already installed.
    std::wstring other = Definition(L"");
    other.replace(other.find(L"NAME:Wizard Probe"), 17, L"NAME:Wizard Probe Plain");
    pkg.writeDefinition(other);
    EXPECT_EQ(pkg.run(L"/D=" + pkg.folder() + L"\\plain/SILENT").exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(pkg.folder() + L"\\plain"));
}

// Also with the quotes a shortcut or a script puts around a name.  (The
// Chinese names with blanks are read the same way, but this prefix lacks
// their fonts, so Setup.exe rightly shows English there.)
TEST(Unattended, ForcedLanguageWithSilentRun) {
    const struct {
        const wchar_t* arguments;
        const wchar_t* language;
    } cases[] = {
        {L"/LANGFORCE:German /SILENT", L"GERMAN"},
        {L"\"/LANGFORCE:French\" /SILENT", L"FRENCH"},
        {L"/LANGFORCE:\"Spanish\" /SILENT", L"SPANISH"},
    };
    for (const auto& c : cases) {
        Package pkg(L"langforce");
        std::wstring definition = Definition(L"");
        definition.replace(definition.find(L"VERSION:1.0"), 11, L"VERSION:1.0\r\nTYPE:UPGRADEONLY");
        pkg.writeDefinition(definition);
        auto r = pkg.run(c.arguments);
        EXPECT_EQ(r.exitCode, 20u) << c.arguments;
        EXPECT_TRUE(r.dialogTexts.empty());
        auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ((*report)[1], c.language) << c.arguments;
    }
}

TEST(Help, ShowsTheSwitchesAndEndsWithZero) {
    Package pkg(L"help");
    for (const wchar_t* arguments : {L"/?", L"/help"}) {
        auto r = pkg.run(arguments);
        EXPECT_EQ(r.exitCode, 0u);
        ASSERT_EQ(r.dialogTitles.size(), 1u);
        EXPECT_EQ(r.dialogTitles[0], L"Installer Command-Line Help");
        EXPECT_NE(r.dialogTexts[0].find(L"/LANGFORCE:languagename - Specifies a language"), std::wstring::npos);
    }
}

}  // namespace
