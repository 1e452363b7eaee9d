// One large file installed through the wizard: the window keeps answering
// while the file is copied, and the progress bar moves with its bytes.  The
// test counts answers and bar positions seen while the copy is under way;
// how fast they come is the response benchmark's business
// (bench/wizard_response_bench.sh).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/responsiveness.h"

namespace {

// Large enough that copying it takes many looks on a fast machine.
constexpr std::int64_t kLargeFileBytes = 600LL * 1024 * 1024;

// A sparse file: made at once, and read back as zeros at the speed of memory.
bool MakeLargeFile(const std::wstring& path, std::int64_t size) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    const bool made = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    return made;
}

std::int64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST(WizardResponsive, LargeFileCopiedWhileTheWindowAnswersAndTheBarFollowsItsBytes) {
    e2e::Package pkg(L"large-file");
    ASSERT_TRUE(MakeLargeFile(pkg.path(L"large.bin"), kLargeFileBytes));
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Large Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                        L"\\large.bin<TO><PROGRAMFOLDER>\\large.bin\r\n</INSTALL>\r\n");
    const std::wstring target = pkg.path(L"Large Probe");
    const std::wstring copy = target + L"\\large.bin";
    e2e::RunningSetup setup(pkg.path(L"Setup.exe"), L"/D=\"" + target + L"\"", pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Large Probe Install");
    ASSERT_NE(wizard, nullptr);
    e2e::Click(e2e::WaitForChild(wizard, L"Next >"));

    const auto copying = [&] {
        const std::int64_t size = SizeOf(copy);
        return size > 0 && size < kLargeFileBytes;
    };
    const e2e::WindowWatch watch = e2e::WatchWindow(
        wizard, [&] { return SizeOf(copy) == kLargeFileBytes || setup.exited(); }, copying);
    // Before, the window answered once the copy was over, and the bar stood
    // still the whole time.
    EXPECT_GE(watch.answersDuring(), 5) << "the window answered while the file was copied";
    EXPECT_GE(watch.barPositionsDuring(), 5) << "the bar moved while the file was copied";
    for (const e2e::WindowLook& look : watch.looks) EXPECT_TRUE(look.answered) << look.answerMs << " ms";

    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(120));
    ASSERT_NE(ok, nullptr) << "the finish screen came";
    EXPECT_EQ(SizeOf(copy), kLargeFileBytes);
    e2e::Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);

    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Large Probe 1.0", L"/AUTO").exitCode, 0u);
    e2e::WaitForUninstallerToFinish();
    EXPECT_FALSE(e2e::PathExists(copy)) << "the uninstaller removed it";
}

}  // namespace
