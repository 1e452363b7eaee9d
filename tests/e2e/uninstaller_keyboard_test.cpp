// The uninstaller's own questions and reports are the system's message
// boxes, titled with the program's name: a person at the keyboard answers
// each with Tab, Enter, Esc or a button's letter, and the removal does what
// that answer says.  The question before a removal takes Yes first; the
// question whether to obey a record nothing vouches for takes No first.
// Esc reaches a Yes/No box of Wine's as Cancel (Windows' own ignore it):
// every answer but Yes is No.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

constexpr wchar_t kProgram[] = L"Keyboard Removal Probe";

struct Press {
    WORD key;
    bool shift = false;
};

struct Walk {
    const char* name;
    const char* what;
    bool vouched;  // else the uninstaller first asks whether to obey the record at all
    std::vector<std::vector<Press>> boxes;  // the keys pressed on each box in turn
    DWORD exitCode;
    bool removed;
};

// The next message box of the program, as the keyboard reaches it: null
// when none came.
HWND WaitForBox(const e2e::RunningSetup& uninstaller) {
    for (int i = 0; i < 200 && !uninstaller.exited(); ++i) {
        if (HWND box = ::FindWindowW(L"#32770", kProgram)) {
            if (e2e::WaitForKeyboard(box)) return box;
        }
        ::Sleep(100);
    }
    return nullptr;
}

class KeyWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(KeyWalk, AnswersEveryBoxAsPressed) {
    const Walk& walk = GetParam();
    e2e::Package pkg(L"uninstall-keys");
    const std::wstring program = pkg.path(L"App");
    pkg.writeFile(L"App\\app.exe", "MZ");
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    const std::wstring record = program + L"\\KVXun.dat";
    const std::wstring entry = std::wstring(kProgram) + L" " + std::to_wstring(::GetCurrentProcessId());
    e2e::WriteVouchedRecord(record,
                            L"<PROGRAMINFO>\r\nNAME:" + std::wstring(kProgram) + L"\r\nINSTALLEDPATH:" + program +
                                L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + program + L"\\app.exe\r\n</UNINSTALLFILES>\r\n",
                            self, entry, HKEY_LOCAL_MACHINE);
    // Without its entry nothing a standard user cannot forge vouches for it.
    if (!walk.vouched) e2e::DeleteEntry(HKEY_LOCAL_MACHINE, entry);

    e2e::RunningSetup uninstaller(self, L"\"" + record + L"\"", program, pkg.tempFolder());
    for (std::size_t i = 0; i < walk.boxes.size(); ++i) {
        HWND box = WaitForBox(uninstaller);
        ASSERT_NE(box, nullptr) << walk.what << ": box " << i + 1 << " did not take the keyboard";
        e2e::Settle();
        for (const Press& press : walk.boxes[i]) e2e::PressKey(box, press.key, false, press.shift);
        for (int j = 0; j < 50 && ::IsWindow(box) && ::IsWindowVisible(box); ++j) ::Sleep(100);
        ASSERT_FALSE(::IsWindow(box) && ::IsWindowVisible(box)) << walk.what << ": box " << i + 1 << " stayed";
    }
    EXPECT_EQ(uninstaller.waitForExit(), walk.exitCode) << walk.what;
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(e2e::PathExists(program + L"\\app.exe"), !walk.removed) << walk.what;
    e2e::DeleteEntry(HKEY_LOCAL_MACHINE, entry);
}

INSTANTIATE_TEST_SUITE_P(
    UninstallerKeyboard, KeyWalk,
    ::testing::Values(
        Walk{"YesByItsLetter", "Y answers the question Yes; Esc closes the report", true, {{{'Y'}}, {{VK_ESCAPE}}}, 0, true},
        Walk{"TabToNo", "Tab moves to No and Enter presses it", true, {{{VK_TAB}, {VK_RETURN}}}, 2, false},
        Walk{"NoByItsLetter", "N answers the question No", true, {{{'N'}}}, 2, false},
        Walk{"EscapeIsNo", "Esc on the question (Cancel to the box) is No", true, {{{VK_ESCAPE}}}, 2, false},
        Walk{"RefusalEscapeIsNo", "Esc on the refusal is No", false, {{{VK_ESCAPE}}}, 2, false},
        Walk{"RefusalEnterIsNo", "Enter on the refusal takes its first answer, No", false, {{{VK_RETURN}}}, 2, false},
        Walk{"RefusalShiftTabToYes", "Shift+Tab moves to Yes on the refusal; Enter removes, Enter closes the report", false,
             {{{VK_TAB, true}, {VK_RETURN}}, {{VK_RETURN}}}, 0, true}),
    [](const ::testing::TestParamInfo<Walk>& param) { return std::string(param.param.name); });

}  // namespace
