/*
 * These tests cover FindLineEnd. It scans bytes from a start offset in the unit width of a code
 * page. It reports whether the line is complete, the line's length in bytes from the buffer start,
 * and the length of its terminator. CR, LF and CRLF end a line, and LF can be excluded. Before the
 * end of data, a CR in the last unit, or a last unit that is only partly there, leaves the line
 * open. The caller can then scan again with more bytes from the returned length.
 */
#include <gtest/gtest.h>

#include "fileio/line_ends.h"
#include "fileio_test_support.h"

namespace {

using namespace fileio;
using fileio_test::B;

TEST(FileioLineEnds, TerminatorsOnCharacterUnits) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t codePage;
        bool lfIsNotATerminator;
        bool endOfData;
        LineScan expected;
    };
    // With LF excluded, a lone LF stays inside the line. "abc\ndef\r\n" gives a 7-byte line with a
    // 2-byte terminator. At the end of data, the whole 7 bytes form the line with no terminator.
    const Case cases[] = {
        {"CR LF", B("abc\r\ndef"), 0, false, false, {true, 3, 2}},
        {"lone CR", B("abc\rdef"), 0, false, false, {true, 3, 1}},
        {"lone LF", B("abc\ndef"), 0, false, false, {true, 3, 1}},
        {"LF not a terminator", B("abc\ndef\r\n"), 0, true, false, {true, 7, 2}},
        {"LF not a terminator, end of data", B("abc\ndef"), 0, true, true, {true, 7, 0}},
        {"CR LF with LF not a terminator", B("x\r\ny"), 0, true, false, {true, 1, 2}},
        {"CR last: wait for a possible LF", B("abc\r"), 0, false, false, {false, 3, 0}},
        {"CR last at the end", B("abc\r"), 0, false, true, {true, 3, 1}},
        {"no terminator yet", B("abc"), 65001, false, false, {false, 3, 0}},
        {"no terminator at the end", B("abc"), 65001, false, true, {true, 3, 0}},
        {"empty line", B("\r\nx"), 0, false, false, {true, 0, 2}},
        {"utf-16 le CR LF", B({0x61, 0, 0x0D, 0, 0x0A, 0, 0x62, 0}), 1200, false, false, {true, 2, 4}},
        // U+0A0D is the bytes 0D 0A in little-endian order: not a line end.
        {"utf-16 le character made of CR LF bytes",
         B({0x0D, 0x0A, 0x41, 0x0D, 0x00, 0x0A, 0x00}), 1200, false, true, {true, 7, 0}},
        {"utf-16 be CR LF", B({0, 0x61, 0, 0x0D, 0, 0x0A}), 1201, false, false, {true, 2, 4}},
        {"utf-16 be lone LF", B({0, 0x61, 0, 0x0A, 0, 0x62}), 1201, false, false, {true, 2, 2}},
        {"utf-16 be CR byte off the unit", B({0x0D, 0x00, 0x0A, 0x00}), 1201, false, true, {true, 4, 0}},
        {"utf-16 le CR waits for the next unit", B({0x61, 0, 0x0D, 0, 0x0A}), 1200, false, false,
         {false, 2, 0}},
        {"utf-32 le CR LF", B({0x61, 0, 0, 0, 0x0D, 0, 0, 0, 0x0A, 0, 0, 0}), 12000, false, false,
         {true, 4, 8}},
        {"utf-32 be lone CR", B({0, 0, 0, 0x61, 0, 0, 0, 0x0D, 0, 0, 0, 0x62}), 12001, false, false,
         {true, 4, 4}},
    };
    for (const Case& c : cases) {
        const LineScan scan = FindLineEnd(c.bytes, 0, c.codePage, c.lfIsNotATerminator, c.endOfData);
        EXPECT_EQ(scan.complete, c.expected.complete) << c.name;
        EXPECT_EQ(scan.lineBytes, c.expected.lineBytes) << c.name;
        EXPECT_EQ(scan.terminatorBytes, c.expected.terminatorBytes) << c.name;
    }
}

TEST(FileioLineEnds, ResumesWhereTheLastScanStopped) {
    // The first scan stopped at the CR; with more bytes it is decided.
    const Bytes bytes = B("abc\r\nd");
    const LineScan first = FindLineEnd(ByteView(bytes).first(4), 0, 0, false, false);
    ASSERT_FALSE(first.complete);
    // The start offset is the first scan's 3. The returned lineBytes is still counted from the
    // buffer start, not from that offset.
    const LineScan second = FindLineEnd(bytes, first.lineBytes, 0, false, false);
    EXPECT_TRUE(second.complete);
    EXPECT_EQ(second.lineBytes, 3u);
    EXPECT_EQ(second.terminatorBytes, 2u);
}

}  // namespace
