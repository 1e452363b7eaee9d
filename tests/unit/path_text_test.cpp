// Every spelling of a path compares as the place it names.
#include <gtest/gtest.h>

#include "base/path_text.h"

namespace {

// Each case shows a rule. ".." above a drive root or a UNC share stops at it. Trailing dots and
// spaces on a component go. The "\\?\" and "\\?\UNC\" prefixes are removed. Forward and doubled
// separators become single backslashes. A relative path keeps the ".." it cannot resolve. An empty
// path stays empty.
TEST(PathText, NormalisedSpellings) {
    const struct {
        const wchar_t* written;
        const wchar_t* normal;
    } cases[] = {
        {L"C:\\App\\..\\..\\Windows\\win.ini", L"C:\\Windows\\win.ini"},
        {L"C:/App//files/./a.txt", L"C:\\App\\files\\a.txt"},
        {L"C:\\App\\", L"C:\\App"},
        {L"C:\\", L"C:\\"},
        {L"C:\\..\\..", L"C:\\"},
        {L"C:\\Windows.\\win.ini. . ", L"C:\\Windows\\win.ini"},
        {L"\\\\?\\C:\\Windows\\System32", L"C:\\Windows\\System32"},
        {L"\\\\?\\UNC\\server\\share\\a\\..\\b", L"\\\\server\\share\\b"},
        {L"\\\\server\\share\\..\\..\\other", L"\\\\server\\share\\other"},
        {L"//server/share//dir/", L"\\\\server\\share\\dir"},
        {L"\\Program Files\\..\\x", L"\\x"},
        {L"relative\\..\\..\\up", L"..\\up"},
        {L"", L""},
    };
    // PrintToString shows the wide input readably in the failure message.
    for (const auto& c : cases) EXPECT_EQ(base::NormalisePath(c.written), c.normal) << testing::PrintToString(c.written);
}

// Both sides are compared after normalising and without regard to case. A trailing separator on
// the folder does not matter, and a folder counts as inside itself. A ".." escape is judged where
// it ends up. "Apple" is not inside "App", because the match must end at a component boundary. An
// empty folder contains nothing.
TEST(PathText, ContainmentComparesThePlaceNotTheText) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"C:\\App\\a.exe", L"C:\\App", true},
        {L"c:\\app\\SUB\\a.exe", L"C:\\App\\", true},
        {L"C:\\App", L"C:\\App", true},
        {L"C:\\App\\..\\..\\Windows\\win.ini", L"C:\\App", false},
        {L"C:\\Apple\\a.exe", L"C:\\App", false},
        {L"D:\\x\\C:\\App\\a.exe", L"C:\\App", false},
        {L"\\\\?\\C:\\App\\a.exe", L"C:/App", true},
        {L"C:\\App.\\a.exe", L"C:\\App", true},
        {L"C:\\a.exe", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::PathIsInside(c.path, c.folder), c.inside)
            << testing::PrintToString(c.path) << " in " << testing::PrintToString(c.folder);
}

// The base name counts even with an extension or a trailing blank. A device name as a folder
// component does not make the path a device. Only digits 1 to 9 follow COM and LPT.
TEST(PathText, DeviceNamesAreNotFiles) {
    for (const wchar_t* device : {L"C:\\App\\CON", L"C:\\App\\nul.txt", L"COM1", L"C:\\App\\lpt9.log", L"aux "})
        EXPECT_TRUE(base::IsDeviceName(device)) << testing::PrintToString(device);
    for (const wchar_t* file : {L"C:\\App\\console.txt", L"C:\\CON\\a.txt", L"COM10", L"LPT0", L"C:\\App\\nul2"})
        EXPECT_FALSE(base::IsDeviceName(file)) << testing::PrintToString(file);
}

// A full path is a drive letter with a separator, a UNC path with both server and share, or a
// "\\?\" path. Root-relative and drive-relative forms, a bare "\\", a digit as drive and dot paths
// all stay relative.
TEST(PathText, AFullPathDoesNotDependOnTheCurrentFolder) {
    for (const wchar_t* full : {L"C:\\App\\a.txt", L"c:/app", L"C:\\", L"\\\\server\\share\\a.txt", L"//server/share",
                                L"\\\\?\\C:\\App"})
        EXPECT_TRUE(base::IsFullPath(full)) << testing::PrintToString(full);
    // Each of these means another file depending on where a program was started.
    for (const wchar_t* relative : {L"README.txt", L"files\\README.txt", L"\\files\\README.txt", L"C:README.txt", L"C:",
                                    L"\\\\", L"\\\\\\server", L"1:\\a", L"", L".\\a.txt", L"..\\a.txt"})
        EXPECT_FALSE(base::IsFullPath(relative)) << testing::PrintToString(relative);
}

}  // namespace
