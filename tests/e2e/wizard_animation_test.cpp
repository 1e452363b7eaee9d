// The animation while installing: with the player library in the system
// folder and the prepared picture "KVXTEMP.GIF" in the temporary folder, the
// wizard's installing screen and the passive progress notice play the
// picture's frames in turn.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;
using e2e::RunningSetup;

// Two frames of 8x8 pixels, red then blue, a tenth of a second each.
const char kTwoFrames[] =
    "\x47\x49\x46\x38\x39\x61\x08\x00\x08\x00\xF0\x00\x00\xFF\x00\x00\x00\x00\xFF\x21\xFF\x0B\x4E\x45\x54\x53"
    "\x43\x41\x50\x45\x32\x2E\x30\x03\x01\x00\x00\x00\x21\xF9\x04\x00\x0A\x00\x00\x00\x2C\x00\x00\x00\x00\x08"
    "\x00\x08\x00\x00\x02\x06\x84\x8F\xA9\xCB\xED\x5D\x00\x21\xF9\x04\x00\x0A\x00\x00\x00\x2C\x00\x00\x00\x00"
    "\x08\x00\x08\x00\x00\x02\x06\x8C\x8F\xA9\xCB\xED\x5D\x00\x3B";

// The player library only has to be there; the program plays the frames
// itself.  It is taken away again so no other test sees it.
struct PlayerLibrary {
    PlayerLibrary() {
        wchar_t system[MAX_PATH];
        ::GetSystemDirectoryW(system, MAX_PATH);
        path = std::wstring(system) + L"\\Gif89.dll";
        placed = ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
        if (placed) {
            HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ::CloseHandle(file);
        }
    }
    ~PlayerLibrary() {
        if (placed) ::DeleteFileW(path.c_str());
    }
    std::wstring path;
    bool placed = false;
};

// The colours the player shows at its centre during about two seconds.
std::set<COLORREF> ColoursShown(HWND player) {
    std::set<COLORREF> seen;
    for (int i = 0; i < 40; ++i) {
        RECT rc{};
        ::GetWindowRect(player, &rc);
        HDC screen = ::GetDC(nullptr);
        seen.insert(::GetPixel(screen, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        ::ReleaseDC(nullptr, screen);
        ::Sleep(50);
    }
    return seen;
}

HWND WaitForPlayer(HWND window) {
    for (int i = 0; i < 200; ++i) {
        if (HWND player = e2e::FindChildByClass(window, L"KvxAnimationPlayer")) return player;
        ::Sleep(50);
    }
    return nullptr;
}

void LayOut(Package& pkg) {
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Animation Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<GUI>\r\nSHOWANIMATION:1\r\n</GUI>\r\n<INSTALL>\r\n"
                        L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    HANDLE file = ::CreateFileW((pkg.tempFolder() + L"\\KVXTEMP.GIF").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, kTwoFrames, sizeof kTwoFrames - 1, &written, nullptr);
    ::CloseHandle(file);
}

TEST(Animation, PlaysOnTheInstallingScreen) {
    PlayerLibrary library;
    Package pkg(L"animation-wizard");
    LayOut(pkg);
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + pkg.path(L"installed") + L"\"", pkg.folder(),
                       pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Animation Probe Install");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(e2e::FindChildByClass(wizard, L"KvxAnimationPlayer"), nullptr) << "hidden before the installation";
    e2e::Click(e2e::WaitForChild(wizard, L"Next >"));
    HWND player = WaitForPlayer(wizard);
    ASSERT_NE(player, nullptr);
    const std::set<COLORREF> seen = ColoursShown(player);
    e2e::Screenshot(L"wizard-animation");
    EXPECT_TRUE(seen.count(RGB(255, 0, 0)) && seen.count(RGB(0, 0, 255))) << "both frames were shown";
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(e2e::FindChildByClass(wizard, L"KvxAnimationPlayer"), nullptr) << "gone on the finish screen";
    e2e::Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);
}

TEST(Animation, PlaysInThePassiveProgressNotice) {
    PlayerLibrary library;
    Package pkg(L"animation-passive");
    LayOut(pkg);
    RunningSetup setup(pkg.path(L"Setup.exe"), L"/PASSIVE /D=\"" + pkg.path(L"installed") + L"\"", pkg.folder(),
                       pkg.tempFolder());
    HWND notice = setup.waitForWindow(L"Installing Animation Probe.");
    ASSERT_NE(notice, nullptr);
    HWND player = WaitForPlayer(notice);
    ASSERT_NE(player, nullptr);
    const std::set<COLORREF> seen = ColoursShown(player);
    e2e::Screenshot(L"passive-notice-animation");
    EXPECT_TRUE(seen.count(RGB(255, 0, 0)) && seen.count(RGB(0, 0, 255))) << "both frames were shown";
    EXPECT_EQ(setup.waitForExit(), 0u);
}

}  // namespace
