/*
 * Checks the path helpers and the error mapping of the file layer with table-driven cases. The
 * tables cover how SystemPath adds or strips the long-path prefix, and how PathRootLength and
 * ParentFolder split drive, share and prefixed paths. They also cover how system error codes
 * become run-time errors. Each row is fed to the function under test and compared with its
 * expected value, so a new case is one more row. The error tests pin both the plain mapping from
 * MapSystemError and the error FileError builds from it, including its fallback when a code has no
 * mapping.
 */
#include <gtest/gtest.h>

#include "fileio/file_errors.h"
#include "fileio/long_path.h"

namespace {

using namespace fileio;

TEST(FileioLongPath, PrefixOnlyWhereNeeded) {
    // The drive and backslash take 3 characters, and 257 more give 260, the first length that gets
    // the prefix; shortLocal at 259 stays as it is.
    const std::wstring longLocal = L"C:\\" + std::wstring(257, L'a');    // 260 characters
    const std::wstring shortLocal = L"C:\\" + std::wstring(256, L'a');   // 259
    const std::wstring longShare = L"\\\\server\\share\\" + std::wstring(250, L'b');
    struct Case {
        std::wstring path;
        bool support;
        std::wstring expected;
    };
    // With support on, only paths of 260 or more characters gain a prefix, and prefixed ones are
    // left alone. With support off, a prefix is stripped and plain paths pass through unchanged.
    const Case cases[] = {
        {longLocal, true, L"\\\\?\\" + longLocal},
        {shortLocal, true, shortLocal},
        {longShare, true, L"\\\\?\\UNC\\" + longShare.substr(2)},
        {L"\\\\?\\" + longLocal, true, L"\\\\?\\" + longLocal},
        {L"\\\\?\\C:\\x", true, L"\\\\?\\C:\\x"},
        {longLocal, false, longLocal},
        {L"\\\\?\\C:\\x", false, L"C:\\x"},
        {L"\\\\?\\UNC\\server\\share\\x", false, L"\\\\server\\share\\x"},
        {L"C:\\x", false, L"C:\\x"},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters go into the failure message, enough to tell the rows apart
        // without printing 260-character paths.
        EXPECT_EQ(SystemPath(c.path, c.support), c.expected) << c.path.substr(0, 20);
    }
}

TEST(FileioLongPath, RootsAndParents) {
    struct Case {
        std::wstring path;
        std::size_t root;
        std::wstring parent;
    };
    const Case cases[] = {
        {L"C:\\a\\b", 3, L"C:\\a"},
        {L"C:\\a\\b\\", 3, L"C:\\a"},
        {L"C:\\a", 3, L"C:\\"},
        {L"C:\\", 3, L""},
        {L"C:", 2, L""},
        {L"\\\\server\\share\\a\\b", 14, L"\\\\server\\share\\a"},
        {L"\\\\server\\share\\a", 14, L"\\\\server\\share"},
        {L"\\\\server\\share", 14, L""},
        {L"\\\\?\\C:\\a", 7, L"\\\\?\\C:\\"},
        {L"\\\\?\\UNC\\server\\share\\a", 20, L"\\\\?\\UNC\\server\\share"},
        {L"relative\\x", 0, L"relative"},
        {L"x", 0, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathRootLength(c.path), c.root) << c.path;
        EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
    }
}

TEST(FileioErrors, SystemErrorsMapToRunTimeErrors) {
    // Pairs of system code and expected run-time number; the codes listed with 0, including 1,
    // have no mapping and must give 0.
    const std::pair<std::uint32_t, std::int32_t> cases[] = {
        {2, 53}, {3, 53}, {20, 53}, {53, 53}, {110, 53}, {123, 53},
        {5, 70}, {12, 70}, {19, 70}, {29, 70}, {65, 70},
        {183, 58},
        {32, 0}, {33, 0}, {112, 0}, {1, 0},
    };
    for (const auto& [system, mapped] : cases) {
        EXPECT_EQ(MapSystemError(system), mapped) << system;
    }
}

TEST(FileioErrors, UnmappedErrorsNameTheOperation) {
    struct Case {
        FileOperation operation;
        const wchar_t* source;
        const wchar_t* description;
    };
    // Code 32 has no mapping, so FileError falls back to one fixed number and builds the
    // description from the operation name and the code. The source for GetContents carries an
    // extra word that the description does not.
    const Case cases[] = {
        {FileOperation::OpenForOutput, L"OpenForOutput", L"OpenForOutput error 32"},
        {FileOperation::OpenForAppend, L"OpenForAppend", L"OpenForAppend error 32"},
        {FileOperation::OpenForInput, L"OpenForInput", L"OpenForInput error 32"},
        {FileOperation::GetContents, L"GetContents function", L"GetContents error 32"},
        {FileOperation::OpenBinary, L"OpenBinary", L"OpenBinary error 32"},
    };
    for (const Case& c : cases) {
        const base::RuntimeError error = FileError(32, c.operation);
        EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040201u);
        EXPECT_EQ(error.source(), c.source);
        EXPECT_EQ(error.description(), c.description);
    }
    // A mapped code instead takes the mapped number and its standard description, while the source
    // still names the operation.
    const base::RuntimeError mapped = FileError(3, FileOperation::OpenForOutput);
    EXPECT_EQ(mapped.number(), 53);
    EXPECT_EQ(mapped.description(), L"File not found");
    EXPECT_EQ(mapped.source(), L"OpenForOutput");
}

}  // namespace
