/*
 * Drives TextFiles through real files in a private temporary folder and checks the bytes on disk
 * with the raw helpers, which bypass the layer. Files are opened into numbered slots, written with
 * WriteText or read with ReadLine and ReadBytes, and closed before the slot is reused. GetContents
 * reads a whole file and leaves no slot taken afterwards. The tests cover marks and sniffing for
 * each code page, line-end rules including ends split between 1000-byte read pieces, long paths,
 * error numbers for failed opens and bad slots, append and default code pages, collected output
 * reaching disk, and size limits on whole-file reads.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "base/handles.h"
#include "fileio/byte_order_marks.h"
#include "fileio/text_encoding.h"
#include "fileio/text_files.h"
#include "fileio_test_support.h"

namespace {

using namespace fileio;
using fileio_test::B;
using fileio_test::operator+;
using fileio_test::ReadRaw;
using fileio_test::TempFolder;
using fileio_test::WriteRaw;

// Copies a view into owned bytes so it can be joined with the Bytes operator+.
Bytes ToBytes(ByteView view) { return Bytes(view.begin(), view.end()); }

// Calls ReadLine until it returns an empty optional, which is how the layer signals there are no
// more lines; an empty file gives an empty vector.
std::vector<std::wstring> ReadAllLines(TextFiles& files, int slot, bool lfIsNotATerminator = false,
                                       std::int32_t codePage = kCodePageAuto) {
    std::vector<std::wstring> lines;
    while (auto line = files.ReadLine(slot, codePage, lfIsNotATerminator)) lines.push_back(*line);
    return lines;
}

// Runs f and returns the run-time error it raised.
template <typename F>
base::RuntimeError ErrorOf(F f) {
    try {
        f();
    } catch (const base::RuntimeError& error) {
        return error;
    }
    // Reached only when f returned normally. The failure is recorded and a zero error is returned,
    // so the caller's checks still run and fail too.
    ADD_FAILURE() << "no error raised";
    return base::RuntimeError(0, L"", L"");
}

// Each test gets a fresh folder and layer. Because files is declared after temp, it is destroyed
// first, so any text it still holds is written before the folder is removed.
class FileioTextFiles : public ::testing::Test {
protected:
    TempFolder temp;
    TextFiles files;
};

// Text that the ANSI code page can hold, with a non-ASCII character where it can.
std::wstring AnsiSample() { return ::GetACP() == 1252 ? L"Gr\u00FC\u00DFe, Welt" : L"Hello, world"; }

TEST_F(FileioTextFiles, EveryEncodingWrittenAndReadBackWithAndWithoutMark) {
    struct Case {
        std::int32_t codePage;
        std::wstring first;
    };
    // One row per supported encoding, with sample text beyond ASCII where the encoding can hold
    // it: a CJK pair for UTF-16 and a character beyond 16 bits for UTF-32.
    const Case cases[] = {
        {kCodePageAnsi, AnsiSample()},
        {1200, L"Gr\u00FC\u00DFe \u4E2D\u6587"},
        {1201, L"Gr\u00FC\u00DFe \u4E2D\u6587"},
        {12000, L"Gr\u00FC\u00DFe \U0001F600"},
        {12001, L"Gr\u00FC\u00DFe \U0001F600"},
        {65001, L"Gr\u00FC\u00DFe \u20AC"},
    };
    for (const Case& c : cases) {
        for (bool mark : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.codePage << (mark ? " with mark" : " without mark"));
            const std::wstring path = temp / (std::to_wstring(c.codePage) + (mark ? L"m.txt" : L".txt"));
            files.OpenForOutput(path, 1, c.codePage, mark);
            // "second" goes out without a line end and " line" with one, so on disk they join into
            // a single line.
            files.WriteText(1, c.first, kCodePageAuto, true);
            files.WriteText(1, L"second", kCodePageAuto, false);
            files.WriteText(1, L" line", kCodePageAuto, true);
            files.Close(1);

            // The bytes on disk are the mark and the encoded lines.
            const Bytes expected = ToBytes(mark ? MarkBytes(c.codePage) : ByteView{}) +
                                   *EncodeText(c.first, c.codePage) + ToBytes(LineTerminator(c.codePage)) +
                                   *EncodeText(L"second line", c.codePage) +
                                   ToBytes(LineTerminator(c.codePage));
            // The expected bytes are the mark when one was asked for, then each line encoded on
            // its own and followed by the code page's own line terminator.
            EXPECT_EQ(ReadRaw(path), expected);

            // Marked or sniffed, the encoding is found again.
            const InputEncoding found = files.OpenForInput(path, 1, kCodePageAuto);
            EXPECT_EQ(found.detectedCodePage, c.codePage);
            // An ANSI file never reports a mark, even when one was asked for; every other encoding
            // reports one exactly when it was written.
            EXPECT_EQ(found.hadMark, mark && c.codePage != kCodePageAnsi);
            EXPECT_EQ(files.SlotCodePage(1), c.codePage);
            // The slot length is the whole file, mark included.
            EXPECT_EQ(files.SlotLength(1), static_cast<std::int64_t>(expected.size()));
            EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{c.first, L"second line"}));
            files.Close(1);

            // GetContents keeps the CR LF line ends in its text, unlike ReadLine.
            const FileContents contents = files.GetContents(path, kCodePageAuto);
            EXPECT_EQ(contents.text, c.first + L"\r\nsecond line\r\n");
            EXPECT_EQ(contents.codePage, c.codePage);
            EXPECT_EQ(contents.hadMark, mark && c.codePage != kCodePageAnsi);
        }
    }
    // Every Close above gave its slot back, so slot 1 is the first free one again.
    EXPECT_EQ(files.FreeSlot(), 1);
}

TEST_F(FileioTextFiles, Utf16LeWithMarkHasExactlyTheseBytes) {
    const std::wstring path = temp / L"abc.txt";
    files.OpenForOutput(path, 1, 1200, true);
    files.WriteText(1, L"abc", kCodePageAuto, true);
    files.Close(1);
    // The FF FE mark comes first, then each character as its low byte followed by 00, and CR LF as
    // two 16-bit units.
    EXPECT_EQ(ReadRaw(path), B({0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
}

// FF FE also begins the four-byte UTF-32 LE mark FF FE 00 00, which a two-byte file cannot hold,
// so the file must be read as UTF-16 LE with nothing after the mark.
TEST_F(FileioTextFiles, TwoByteFileFFFEIsUtf16LeNotUtf32) {
    const std::wstring path = temp / L"ff-fe.txt";
    WriteRaw(path, B({0xFF, 0xFE}));
    const InputEncoding found = files.OpenForInput(path, 1, kCodePageAuto);
    EXPECT_EQ(found.detectedCodePage, 1200);
    EXPECT_TRUE(found.hadMark);
    // Only the mark is present, so there is not even an empty line to read.
    EXPECT_FALSE(files.ReadLine(1, kCodePageAuto, false).has_value());
    files.Close(1);
    const FileContents contents = files.GetContents(path, kCodePageAuto);
    EXPECT_EQ(contents.codePage, 1200);
    EXPECT_EQ(contents.text, L"");
}

TEST_F(FileioTextFiles, SniffsFilesWithoutMark) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t codePage;
    };
    const Case cases[] = {
        {"one valid two-byte UTF-8 sequence", B("caf\xC3\xA9\r\nnext\r\n"), 65001},
        {"one stray E9", B("caf\xE9\r\nnext\r\n"), 0},
        {"UTF-16 LE", *EncodeText(L"caf\u00E9 ok\r\n", 1200), 1200},
        {"UTF-16 BE", *EncodeText(L"caf\u00E9 ok\r\n", 1201), 1201},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        // Every row reuses one path, so the last row leaves an empty file behind for the
        // preference check below.
        const std::wstring path = temp / L"sniff.txt";
        WriteRaw(path, c.bytes);
        const InputEncoding found = files.OpenForInput(path, 1, kCodePageAuto);
        EXPECT_EQ(found.detectedCodePage, c.codePage) << c.name;
        EXPECT_FALSE(found.hadMark) << c.name;
        EXPECT_EQ(files.SlotCodePage(1), c.codePage) << c.name;
        files.Close(1);
    }
    files.SetPreferUtf8ForEmptyFiles(true);
    // Only the empty file changes its answer under the preference.
    EXPECT_EQ(files.OpenForInput(temp / L"sniff.txt", 1, kCodePageAuto).detectedCodePage, 65001);
    files.Close(1);
}

TEST_F(FileioTextFiles, RequestedCodePageIsKeptWhatTheFileSays) {
    const std::wstring path = temp / L"utf8.txt";
    WriteRaw(path, B("\xEF\xBB\xBF\xC3\xA9\r\n"));
    // A Unicode code page: the mark is still found and skipped.
    InputEncoding found = files.OpenForInput(path, 1, 65001);
    EXPECT_EQ(found.detectedCodePage, 65001);
    EXPECT_TRUE(found.hadMark);
    EXPECT_EQ(files.ReadLine(1, kCodePageAuto, false), L"\u00E9");
    files.Close(1);
    // Any other code page takes the bytes as they are, mark included.
    found = files.OpenForInput(path, 1, 1252);
    EXPECT_FALSE(found.hadMark);
    EXPECT_EQ(files.SlotCodePage(1), 1252);
    EXPECT_EQ(files.ReadLine(1, kCodePageAuto, false), L"\u00EF\u00BB\u00BF\u00C3\u00A9");
    files.Close(1);
    EXPECT_EQ(files.GetContents(path, 1252).text, L"\u00EF\u00BB\u00BF\u00C3\u00A9\r\n");
}

TEST_F(FileioTextFiles, LineTerminators) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool lfIsNotATerminator;
        std::vector<std::wstring> lines;
    };
    // A lone CR ends a line, and a lone LF ends one unless lfIsNotATerminator is set. CR LF counts
    // once, a final CR adds no empty line, and an empty file has no lines.
    const Case cases[] = {
        {"CR only", B("one\rtwo\rthree"), false, {L"one", L"two", L"three"}},
        {"x CR y", B("x\ry"), false, {L"x", L"y"}},
        {"CR LF and empty lines", B("a\r\n\r\nb\r\n"), false, {L"a", L"", L"b"}},
        {"lone LF", B("a\nb\n"), false, {L"a", L"b"}},
        {"LF not a terminator", B("x\ny\r\nz\rw"), true, {L"x\ny", L"z", L"w"}},
        {"trailing CR", B("a\r"), false, {L"a"}},
        {"empty file", {}, false, {}},
    };
    for (const Case& c : cases) {
        const std::wstring path = temp / L"lines.txt";
        WriteRaw(path, c.bytes);
        files.OpenForInput(path, 1, kCodePageAnsi);
        EXPECT_EQ(ReadAllLines(files, 1, c.lfIsNotATerminator), c.lines) << c.name;
        files.Close(1);
    }
}

TEST_F(FileioTextFiles, CrLfSplitBetweenReadChunksIsOneLineEnd) {
    // Lines are read 1000 bytes at a time: put the CR last in the first piece.
    const std::string first(999, 'a');
    const std::wstring path = temp / L"split.txt";
    WriteRaw(path, B(first + "\r\nb\r\n"));
    files.OpenForInput(path, 1, kCodePageAnsi);
    EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{std::wstring(999, L'a'), L"b"}));
    files.Close(1);

    // The same in UTF-16 behind its mark: the CR unit ends the first piece.
    const std::wstring wide(499, L'w');
    files.OpenForOutput(path, 1, 1200, true);
    files.WriteText(1, wide, kCodePageAuto, true);
    files.WriteText(1, L"b", kCodePageAuto, true);
    files.Close(1);
    files.OpenForInput(path, 1, kCodePageAuto);
    EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{wide, L"b"}));
    files.Close(1);
}

TEST_F(FileioTextFiles, LinesLongerThanOneReadChunk) {
    // Each é is two bytes in UTF-8, so the line is 10000 bytes, ten read pieces. "end" has no
    // terminator and still comes back as the last line.
    const std::wstring longLine(5000, L'\u00E9');
    const std::wstring path = temp / L"long-line.txt";
    files.OpenForOutput(path, 1, 65001, false);
    files.WriteText(1, longLine, kCodePageAuto, true);
    files.WriteText(1, L"end", kCodePageAuto, false);
    files.Close(1);
    files.OpenForInput(path, 1, kCodePageAuto);
    EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{longLine, L"end"}));
    files.Close(1);
}

TEST_F(FileioTextFiles, Utf16CrAndLfBytesInsideCharactersDoNotEndLines) {
    // U+0D0A is stored as the bytes 0D 0A in both byte orders.
    for (std::int32_t codePage : {1200, 1201}) {
        const std::wstring path = temp / L"wide.txt";
        files.OpenForOutput(path, 1, codePage, true);
        // U+0A0D is stored as 0D 0A in little-endian order, so each byte order has a CR-LF byte
        // pair inside a character, and the reader must compare whole 16-bit units.
        files.WriteText(1, L"a\u0D0Ab\u0A0Dc", kCodePageAuto, true);
        files.WriteText(1, L"next", kCodePageAuto, true);
        files.Close(1);
        files.OpenForInput(path, 1, kCodePageAuto);
        EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{L"a\u0D0Ab\u0A0Dc", L"next"})) << codePage;
        files.Close(1);
    }
}

TEST_F(FileioTextFiles, PathLongerThan260Characters) {
    std::wstring folder = temp.path();
    // Three folders of 91 characters each, counting their backslash, add 273 characters, so the
    // file path passes 260 whatever the temporary path is. They are created through the prefixed
    // form so CreateDirectoryW accepts the length.
    for (int i = 0; i < 3; ++i) {
        folder += L"\\" + std::wstring(90, static_cast<wchar_t>(L'p' + i));
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    }
    const std::wstring path = folder + L"\\long-path-file.txt";
    ASSERT_GT(path.size(), 260u);
    files.OpenForOutput(path, 1, 65001, true);
    files.WriteText(1, L"far away", kCodePageAuto, true);
    files.Close(1);
    files.OpenForInput(path, 1, kCodePageAuto);
    EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{L"far away"}));
    files.Close(1);
    EXPECT_EQ(files.GetContents(path, kCodePageAuto).text, L"far away\r\n");
}

TEST_F(FileioTextFiles, OpenErrorsMapToRunTimeErrors) {
    // A missing folder in the path and a missing file give the same number for every operation.
    EXPECT_EQ(ErrorOf([&] { files.OpenForOutput(temp / L"missing\\x.txt", 1, 0, false); }).number(), 53);
    EXPECT_EQ(ErrorOf([&] { files.OpenForAppend(temp / L"missing\\x.txt", 1, 0, false); }).number(), 53);
    EXPECT_EQ(ErrorOf([&] { files.OpenForInput(temp / L"missing.txt", 1, -1); }).number(), 53);
    EXPECT_EQ(ErrorOf([&] { files.OpenBinary(temp / L"missing.txt", 1); }).number(), 53);
    EXPECT_EQ(ErrorOf([&] { files.GetContents(temp / L"missing.txt", -1); }).number(), 53);
    // A folder is no file to read.
    EXPECT_EQ(ErrorOf([&] { files.OpenForInput(temp.path(), 1, -1); }).number(), 70);
    // Failed opens leave no slot taken.
    EXPECT_EQ(files.FreeSlot(), 1);
}

TEST_F(FileioTextFiles, UnmappedSystemErrorNamesTheOperation) {
    // Another program holds the file without sharing: sharing violation (32).
    const std::wstring path = temp / L"locked.txt";
    WriteRaw(path, "x");
    // Share mode 0 keeps every other open from succeeding while lock lives; it is released when
    // the test ends.
    base::FileHandle lock(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock.valid());
    const base::RuntimeError output = ErrorOf([&] { files.OpenForOutput(path, 1, 0, false); });
    // Error 32 has no mapping, so the fallback number and the operation-named source and
    // description reach the caller.
    EXPECT_EQ(static_cast<std::uint32_t>(output.number()), 0x80040201u);
    EXPECT_EQ(output.source(), L"OpenForOutput");
    EXPECT_EQ(output.description(), L"OpenForOutput error 32");
    const base::RuntimeError contents = ErrorOf([&] { files.GetContents(path, -1); });
    EXPECT_EQ(static_cast<std::uint32_t>(contents.number()), 0x80040201u);
    EXPECT_EQ(contents.source(), L"GetContents function");
    EXPECT_EQ(contents.description(), L"GetContents error 32");
    // Neither failure held on to a slot.
    EXPECT_EQ(files.FreeSlot(), 1);
}

TEST_F(FileioTextFiles, OutputReplacesAndAppendAddsAtTheEnd) {
    const std::wstring path = temp / L"append.txt";
    // The 100 bytes written beforehand show that output truncates the file rather than writing
    // over its start.
    WriteRaw(path, std::string(100, 'z'));
    files.OpenForOutput(path, 1, 0, false);
    files.WriteText(1, L"new", kCodePageAuto, true);
    files.Close(1);
    EXPECT_EQ(ReadRaw(path), B("new\r\n"));

    // Existing content: no mark, written at the end.
    files.OpenForAppend(path, 1, 1200, true);
    // Code page 0 here writes the single byte x with no line end, so the result shows it landed
    // after the old five bytes.
    files.WriteText(1, L"x", 0, false);
    files.Close(1);
    EXPECT_EQ(ReadRaw(path), B("new\r\nx"));

    // A new file and an empty one get the mark.
    const std::wstring fresh = temp / L"fresh.txt";
    files.OpenForAppend(fresh, 1, 1201, true);
    files.WriteText(1, L"a", kCodePageAuto, false);
    files.Close(1);
    // FE FF is the big-endian mark and 00 61 the letter a.
    EXPECT_EQ(ReadRaw(fresh), B({0xFE, 0xFF, 0x00, 0x61}));
    const std::wstring empty = temp / L"empty.txt";
    WriteRaw(empty, "");
    // Opening and closing with no text still writes the mark into the empty file.
    files.OpenForAppend(empty, 1, 65001, true);
    files.Close(1);
    EXPECT_EQ(ReadRaw(empty), B({0xEF, 0xBB, 0xBF}));
}

TEST_F(FileioTextFiles, SessionDefaultCodePageForWritersThatDoNotChoose) {
    const std::wstring path = temp / L"default.txt";
    EXPECT_EQ(files.DefaultCodePage(), 0);
    files.SetDefaultCodePage(1201);
    // kCodePageAuto for the slot takes the session default set just above.
    files.OpenForOutput(path, 1, kCodePageAuto, true);
    EXPECT_EQ(files.SlotCodePage(1), 1201);
    files.WriteText(1, L"a", kCodePageAuto, true);
    // A code page given to WriteText applies to that text only.
    files.WriteText(1, L"b", 0, false);
    files.Close(1);
    // The bytes are FE FF, then a and CR LF as big-endian units from the slot's code page, then b
    // as one byte from code page 0 with no line end.
    EXPECT_EQ(ReadRaw(path), B({0xFE, 0xFF, 0x00, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x62}));
}

TEST_F(FileioTextFiles, SlotNumbers) {
    EXPECT_EQ(files.FreeSlot(), 1);
    // FreeSlot gives the lowest closed number, so closing 1 makes it first again although 3 was
    // also free.
    files.OpenForOutput(temp / L"1.txt", 1, 0, false);
    files.OpenForOutput(temp / L"2.txt", 2, 0, false);
    EXPECT_EQ(files.FreeSlot(), 3);
    files.Close(1);
    EXPECT_EQ(files.FreeSlot(), 1);
    // An open slot is not taken over; numbers outside the table are refused.
    EXPECT_EQ(ErrorOf([&] { files.OpenForOutput(temp / L"3.txt", 2, 0, false); }).number(), 55);
    EXPECT_EQ(ErrorOf([&] { files.OpenForInput(temp / L"2.txt", 0, -1); }).number(), 52);
    // Slot numbers run from 1 to kSlotCount, so 0 and kSlotCount + 1 both fall outside.
    EXPECT_EQ(ErrorOf([&] { files.OpenBinary(temp / L"2.txt", TextFiles::kSlotCount + 1); }).number(), 52);
    // Writing to or closing a free slot does nothing.
    files.WriteText(5, L"ignored", kCodePageAuto, true);
    files.Close(5);
    // A free slot yields no line rather than an error.
    EXPECT_FALSE(files.ReadLine(5, kCodePageAuto, false).has_value());
    for (int slot = 1; slot <= TextFiles::kSlotCount; ++slot) {
        // Fills every slot still closed, so none is left free.
        if (!files.IsOpen(slot)) files.OpenForOutput(temp / (L"s" + std::to_wstring(slot)), slot, 0, false);
    }
    EXPECT_EQ(files.FreeSlot(), 0);
    // GetContents fails when no slot is free, so it draws on the same table as the open calls.
    EXPECT_EQ(ErrorOf([&] { files.GetContents(temp / L"2.txt", -1); }).number(), 67);
    files.CloseAll();
    EXPECT_EQ(files.FreeSlot(), 1);
}

TEST_F(FileioTextFiles, CollectedTextReachesTheFileOnFlushCloseAllAndDestruction) {
    const std::wstring log = temp / L"log.txt";
    const std::wstring other = temp / L"other.txt";
    // Starts at 2 bytes for the UTF-16 LE mark; each line then adds two bytes per character plus 4
    // for its CR LF units.
    std::size_t expected = 2;
    files.OpenForOutput(log, 1, 1200, true);
    files.OpenForOutput(other, 2, 65001, false);
    for (int i = 0; i < 3000; ++i) {
        const std::wstring line = L"line " + std::to_wstring(i);
        files.WriteText(1, line, kCodePageAuto, true);
        expected += 2 * line.size() + 4;
    }
    files.WriteText(2, L"short", kCodePageAuto, true);
    files.Flush(1);
    // ReadRaw opens with full sharing, so the size can be read while slot 1 is still open.
    EXPECT_EQ(ReadRaw(log).size(), expected);
    files.WriteText(1, L"last", kCodePageAuto, true);
    files.CloseAll();
    // "last" adds 4 characters times 2 plus 4, which is 12 bytes, written by CloseAll along with
    // slot 2's text.
    EXPECT_EQ(ReadRaw(log).size(), expected + 12);
    EXPECT_EQ(ReadRaw(other), B("short\r\n"));
    EXPECT_FALSE(files.IsOpen(1));
    EXPECT_FALSE(files.IsOpen(2));

    {
        // Destroying the layer with slot 1 still open must write "kept" too, replacing the earlier
        // content of other.
        TextFiles scoped;
        scoped.OpenForOutput(other, 1, 0, false);
        scoped.WriteText(1, L"kept", kCodePageAuto, false);
    }
    EXPECT_EQ(ReadRaw(other), B("kept"));
}

TEST_F(FileioTextFiles, WritingToAReadSlotFails) {
    const std::wstring path = temp / L"read.txt";
    WriteRaw(path, "abc");
    files.OpenForInput(path, 1, -1);
    // The failed write must leave the file's bytes unchanged.
    EXPECT_EQ(ErrorOf([&] { files.WriteText(1, L"x", kCodePageAuto, true); }).number(), 75);
    files.Close(1);
    EXPECT_EQ(ReadRaw(path), B("abc"));
}

TEST_F(FileioTextFiles, ReadBytes) {
    const std::wstring path = temp / L"bytes.bin";
    WriteRaw(path, B({1, 2, 3, 4, 5, 6, 7}));
    files.OpenBinary(path, 1);
    EXPECT_EQ(files.SlotLength(1), 7);
    EXPECT_EQ(files.ReadBytes(1, 3), B({1, 2, 3}));
    // After this read, 5 of the 7 bytes are gone and only 2 remain, so the request for 5 below
    // fails.
    EXPECT_EQ(files.ReadBytes(1, 2), B({4, 5}));
    // Too few left.
    EXPECT_EQ(ErrorOf([&] { files.ReadBytes(1, 5); }).number(), 75);
    // 0 is the whole file, wherever the position stood.
    EXPECT_EQ(files.ReadBytes(1, 0), B({1, 2, 3, 4, 5, 6, 7}));
    files.Close(1);
    // A closed slot gives the same error as a number outside the table.
    EXPECT_EQ(ErrorOf([&] { files.ReadBytes(1, 1); }).number(), 52);

    // After lines, bytes continue where the lines stopped.
    WriteRaw(path, B("one\r\ntwo\r\n"));
    files.OpenForInput(path, 1, kCodePageAnsi);
    EXPECT_EQ(files.ReadLine(1, kCodePageAuto, false), L"one");
    // ReadLine consumed "one" and its CR LF, so the next three bytes are "two".
    EXPECT_EQ(files.ReadBytes(1, 3), B("two"));
    files.Close(1);
}

// A file of the given length without writing its bytes (sparse where the
// file system allows).
void MakeFileOfLength(const std::wstring& path, std::int64_t length) {
    // Moving the pointer to the length and setting the end there grows the file without writing
    // data; the ASSERT macros leave this void function early on failure.
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.valid());
    LARGE_INTEGER distance;
    distance.QuadPart = length;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), distance, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.get()));
}

TEST_F(FileioTextFiles, WholeFileReadsRefuseHugeFiles) {
    const std::wstring huge = temp / L"huge.bin";
    // One byte past a billion: both a whole-file read and a 10-byte read fail on it.
    MakeFileOfLength(huge, 1'000'000'001);
    files.OpenBinary(huge, 1);
    EXPECT_EQ(files.SlotLength(1), 1'000'000'001);
    EXPECT_EQ(ErrorOf([&] { files.ReadBytes(1, 0); }).number(), 75);
    EXPECT_EQ(ErrorOf([&] { files.ReadBytes(1, 10); }).number(), 75);
    files.Close(1);

    const std::wstring large = temp / L"large.txt";
    // Half a billion and one bytes: GetContents gives empty text rather than an error, and frees
    // its slot.
    MakeFileOfLength(large, 500'000'001);
    const FileContents contents = files.GetContents(large, 1252);
    EXPECT_EQ(contents.text, L"");
    EXPECT_EQ(files.FreeSlot(), 1);
}

TEST_F(FileioTextFiles, Utf32LinesStartBehindTheMark) {
    for (std::int32_t codePage : {12000, 12001}) {
        const std::wstring path = temp / L"utf32.txt";
        files.OpenForOutput(path, 1, codePage, true);
        files.WriteText(1, L"first", kCodePageAuto, true);
        files.WriteText(1, L"second", kCodePageAuto, false);
        files.Close(1);
        files.OpenForInput(path, 1, kCodePageAuto);
        // Four bytes read right after opening are the first character, so the read position starts
        // behind the 4-byte mark.
        EXPECT_EQ(files.ReadBytes(1, 4), *EncodeText(L"f", codePage)) << codePage;
        files.Close(1);
        files.OpenForInput(path, 1, kCodePageAuto);
        EXPECT_EQ(ReadAllLines(files, 1), (std::vector<std::wstring>{L"first", L"second"})) << codePage;
        files.Close(1);
    }
}

}  // namespace
