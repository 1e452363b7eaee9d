// The installed-patches record of a program: each patch's removal takes its
// own line out, told by name and version, and leaves the others.  And the
// line each patch adds to its program's record to run its removal, taken
// out again when the patch is removed on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio_test_support.h"
#include "records/installed_patches.h"
#include "records/patch_removal_line.h"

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

// Each patch's removal line goes with its own patch and leaves every other
// line; a section the patches made goes with its last line, so that the
// record is again what it was before the first patch, whichever patch goes
// first.
TEST(PatchRemovalLine, TakenOutItsRecordIsAgainWhatItWasBeforeThePatch) {
    const std::wstring a = L"C:\\P\\Uninstall-App.exe C:\\P\\KVXun1.dat /AUTO";
    const std::wstring b = L"C:\\P\\Uninstall-App.exe C:\\P\\KVXun2.dat /AUTO";
    const std::vector<std::wstring> plain = {L"<REGISTRY>", L"</REGISTRY>", L"",
                                             L"*****END OF UNINSTALL DEFINITION FILE FOR A*****"};
    const std::vector<std::wstring> withOwn = {L"<RUNPROGRAMS>", L"C:\\P\\cleanup.exe", L"</RUNPROGRAMS>", L"",
                                               L"*****END OF UNINSTALL DEFINITION FILE FOR A*****"};
    for (const auto& original : {plain, withOwn}) {
        const auto patched = records::LinesWithPatchRemoval(records::LinesWithPatchRemoval(original, a), b);
        for (const auto& [first, second] : {std::pair{L"C:\\P\\KVXun1.dat", L"C:\\P\\KVXun2.dat"},
                                            std::pair{L"c:\\p\\kvxun2.DAT", L"C:\\P\\KVXun1.dat"}}) {
            bool removed = false;
            const auto once = records::LinesWithoutPatchRemoval(patched, first, removed);
            EXPECT_TRUE(removed);
            EXPECT_EQ(once.size(), patched.size() - 1);
            // The other patch's line stays, its removal still run.
            EXPECT_EQ(records::LinesWithoutPatchRemoval(once, first, removed), once);
            EXPECT_FALSE(removed);
            EXPECT_EQ(records::LinesWithoutPatchRemoval(once, second, removed), original);
            EXPECT_TRUE(removed);
        }
    }
    // Lines outside the section, other programs and another record's
    // removal are never taken.
    const std::vector<std::wstring> others = {L"<UNINSTALLFILES>", a, L"</UNINSTALLFILES>", L"<RUNPROGRAMS>",
                                              L"C:\\P\\KVXun1.dat /AUTO", L"C:\\P\\tool.exe C:\\P\\KVXun11.dat /AUTO",
                                              L"C:\\P\\tool.exe C:\\P\\KVXun1.dat", L"</RUNPROGRAMS>"};
    bool removed = true;
    EXPECT_EQ(records::LinesWithoutPatchRemoval(others, L"C:\\P\\KVXun1.dat", removed), others);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(records::RunsPatchRemoval(L"  \"C:\\P\\Uninstall-App.exe\" \"C:\\P\\KVXun1.dat\" /auto ", L"C:\\P\\KVXun1.dat"));
}

// The record rewritten keeps its encoding and attributes; without an entry
// there is no digest to keep; nothing to take out leaves it untouched.
TEST(PatchRemovalLine, TheRecordKeepsItsEncodingAndAttributes) {
    fileio_test::TempFolder folder;
    const std::wstring record = folder / L"KVXun.dat";
    const std::wstring patch = folder / L"KVXun1.dat";
    const auto utf16 = [](const std::wstring& text) {
        fileio::Bytes bytes = {0xFF, 0xFE};
        for (const wchar_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return bytes;
    };
    const std::wstring before = L"<PROGRAMINFO>\r\nNAME:A\r\n</PROGRAMINFO>\r\n\r\n<REGISTRY>\r\n</REGISTRY>\r\n\r\n"
                                L"*****END OF UNINSTALL DEFINITION FILE FOR A*****\r\n";
    const std::wstring after = L"<PROGRAMINFO>\r\nNAME:A\r\n</PROGRAMINFO>\r\n\r\n<REGISTRY>\r\n</REGISTRY>\r\n\r\n"
                               L"<RUNPROGRAMS>\r\nC:\\U.exe " + patch + L" /AUTO\r\n</RUNPROGRAMS>\r\n\r\n"
                               L"*****END OF UNINSTALL DEFINITION FILE FOR A*****\r\n";
    fileio_test::WriteRaw(record, utf16(after));
    constexpr DWORD kHiddenReadOnly = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
    ::SetFileAttributesW(record.c_str(), kHiddenReadOnly);

    EXPECT_EQ(records::TakeOutPatchRemoval(record, folder / L"KVXun2.dat"), records::PatchRemovalEdit::NotThere);
    EXPECT_EQ(fileio_test::ReadRaw(record), utf16(after));
    bool called = false;
    EXPECT_EQ(records::TakeOutPatchRemoval(record, patch, [&called] { called = true; }),
              records::PatchRemovalEdit::Removed);
    EXPECT_TRUE(called);
    EXPECT_EQ(fileio_test::ReadRaw(record), utf16(before));
    EXPECT_EQ(::GetFileAttributesW(record.c_str()) & kHiddenReadOnly, kHiddenReadOnly);
    EXPECT_EQ(::GetFileAttributesW(records::EditedRecordName(record).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(records::TakeOutPatchRemoval(folder / L"gone.dat", patch), records::PatchRemovalEdit::NotThere);
}

}  // namespace

