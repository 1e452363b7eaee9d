// The installed-patches record of a program: each patch's removal takes its
// own line out, told by name and version, and leaves the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio_test_support.h"
#include "records/installed_patches.h"

namespace {

using records::PatchLineRemoval;

TEST(InstalledPatches, APatchsLineIsToldByItsNameAndVersion) {
    const std::vector<std::wstring> lines = {L"Editor/*\\ Editor Fix 1", L"Editor/*\\ Editor Fix 2", L"Fix 3/*\\",
                                             L"Editor/*\\ Editor Fix 1"};
    const struct {
        const wchar_t *name, *version;
        std::vector<std::wstring> kept;
    } cases[] = {
        {L"Editor", L"Editor Fix 2", {lines[0], lines[2], lines[3]}},
        // Once only, in any case and with blanks around.
        {L" editor ", L"EDITOR FIX 1 ", {lines[1], lines[2], lines[3]}},
        {L"Fix 3", L"", {lines[0], lines[1], lines[3]}},
        {L"Editor", L"Editor Fix 9", lines},
        {L"Editor", L"", lines},
    };
    for (const auto& c : cases) {
        bool removed = false;
        EXPECT_EQ(records::LinesWithoutPatch(lines, c.name, c.version, removed), c.kept) << c.version;
        EXPECT_EQ(removed, c.kept.size() < lines.size()) << c.version;
    }
    EXPECT_TRUE(records::PatchNameRecorded(lines, L" fix 3"));
    EXPECT_FALSE(records::PatchNameRecorded(lines, L"Editor Fix 2"));
}

TEST(InstalledPatches, TheRecordKeepsItsEncodingAndAttributesAndGoesWithItsLastPatch) {
    fileio_test::TempFolder folder;
    const std::wstring record = folder / records::kInstalledPatchesName;
    // UTF-16 with its mark, as the setup writes it for a UTF-16 program.
    const auto utf16 = [](const std::wstring& text) {
        fileio::Bytes bytes = {0xFF, 0xFE};
        for (const wchar_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return bytes;
    };
    fileio_test::WriteRaw(record, utf16(L"A/*\\ A 1\r\nA/*\\ A 2\r\n"));
    ::SetFileAttributesW(record.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(records::RemovePatchLine(folder.path(), L"A", L"A 3"), PatchLineRemoval::NotRecorded);
    EXPECT_EQ(records::RemovePatchLine(folder.path(), L"A", L"A 1"), PatchLineRemoval::Removed);
    EXPECT_EQ(fileio_test::ReadRaw(record), utf16(L"A/*\\ A 2\r\n"));
    EXPECT_EQ(::GetFileAttributesW(record.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(records::RemovePatchLine(folder.path(), L"A", L"A 2"), PatchLineRemoval::RecordDeleted);
    EXPECT_EQ(::GetFileAttributesW(record.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(records::RemovePatchLine(folder.path(), L"A", L"A 2"), PatchLineRemoval::NotRecorded);
    EXPECT_EQ(::GetFileAttributesW((record + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
