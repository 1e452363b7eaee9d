/*
 * These tests cover the text encoding helpers of fileio. They check the byte order mark and CRLF
 * terminator for each code page, and recognize a mark at the start of a buffer. Text is encoded
 * and decoded in both directions, and malformed input must come back as either dropped partial
 * units or the error texts. DecodeBuffer is checked last: with -1 as the requested code page, the
 * mark chooses the code page and is removed, and the text ends at the first NUL.
 */
#include <gtest/gtest.h>

#include "fileio/byte_order_marks.h"
#include "fileio/text_encoding.h"
#include "fileio_test_support.h"

namespace {

using namespace fileio;
using fileio_test::B;

// The view is copied into an owned Bytes so that EXPECT_EQ compares contents.
Bytes ToBytes(ByteView view) { return Bytes(view.begin(), view.end()); }

TEST(FileioMarks, MarkAndLineEndPerCodePage) {
    struct Case {
        std::int32_t codePage;
        Bytes mark;
        Bytes lineEnd;
    };
    // Code pages without a mark, such as 0 and 1252, end lines with two bytes. The wider encodings
    // repeat CR and LF at their own unit width and byte order.
    const Case cases[] = {
        {1200, B({0xFF, 0xFE}), B({0x0D, 0x00, 0x0A, 0x00})},
        {1201, B({0xFE, 0xFF}), B({0x00, 0x0D, 0x00, 0x0A})},
        {12000, B({0xFF, 0xFE, 0, 0}), B({0x0D, 0, 0, 0, 0x0A, 0, 0, 0})},
        {12001, B({0, 0, 0xFE, 0xFF}), B({0, 0, 0, 0x0D, 0, 0, 0, 0x0A})},
        {65001, B({0xEF, 0xBB, 0xBF}), B({0x0D, 0x0A})},
        {0, {}, B({0x0D, 0x0A})},
        {1252, {}, B({0x0D, 0x0A})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(ToBytes(MarkBytes(c.codePage)), c.mark);
        EXPECT_EQ(ToBytes(LineTerminator(c.codePage)), c.lineEnd);
    }
}

// FF FE is taken as the UTF-32 LE mark only when two zero bytes follow. Three bytes, or FF FE
// followed by text, stay UTF-16 LE with a length of 2. A mark that is cut short is not recognized.
TEST(FileioMarks, RecognizesMarksAndNeedsFourBytesForUtf32Le) {
    struct Case {
        Bytes start;
        std::int32_t codePage;  // -1: no mark
        std::size_t length;
    };
    const Case cases[] = {
        {B({0xFF, 0xFE}), 1200, 2},
        {B({0xFF, 0xFE, 0x00}), 1200, 2},
        {B({0xFF, 0xFE, 0x41, 0x00}), 1200, 2},
        {B({0xFF, 0xFE, 0x00, 0x00}), 12000, 4},
        {B({0xFE, 0xFF, 0x00, 0x41}), 1201, 2},
        {B({0x00, 0x00, 0xFE, 0xFF}), 12001, 4},
        {B({0xEF, 0xBB, 0xBF, 0x41}), 65001, 3},
        {B({0xEF, 0xBB}), -1, 0},
        {B({0x00, 0x00, 0xFE}), -1, 0},
        {B("abc"), -1, 0},
        {{}, -1, 0},
    };
    for (const Case& c : cases) {
        const auto mark = RecognizeMark(c.start);
        if (c.codePage == -1) {
            EXPECT_FALSE(mark.has_value()) << mark->codePage;
        } else {
            ASSERT_TRUE(mark.has_value()) << c.codePage;
            EXPECT_EQ(mark->codePage, c.codePage);
            EXPECT_EQ(mark->length, c.length);
        }
    }
}

// Each case must also decode back to its text, so the encoder and decoder are checked as a round
// trip.
TEST(FileioEncoding, EncodesEachCodePage) {
    struct Case {
        std::int32_t codePage;
        std::wstring text;
        Bytes bytes;
    };
    const Case cases[] = {
        {1200, L"a\u00E9", B({0x61, 0x00, 0xE9, 0x00})},
        {1201, L"a\u00E9", B({0x00, 0x61, 0x00, 0xE9})},
        {12000, L"a\u00E9", B({0x61, 0, 0, 0, 0xE9, 0, 0, 0})},
        {12001, L"a\u00E9", B({0, 0, 0, 0x61, 0, 0, 0, 0xE9})},
        {65001, L"a\u00E9\u20AC", B({0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC})},
        {0, L"abc", B("abc")},
        // A character beyond 16 bits is one UTF-32 unit, not two surrogates.
        {12000, L"\U0001F600", B({0x00, 0xF6, 0x01, 0x00})},
        {12001, L"\U0001F600", B({0x00, 0x01, 0xF6, 0x00})},
        {1200, L"\U0001F600", B({0x3D, 0xD8, 0x00, 0xDE})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        const auto bytes = EncodeText(c.text, c.codePage);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.bytes);
        EXPECT_EQ(DecodeText(c.bytes, c.codePage), c.text);
    }
}

// An unavailable code page gives no encoded value, and decoding under it gives empty text.
TEST(FileioEncoding, CodePageTheSystemLacksCannotEncode) {
    EXPECT_FALSE(EncodeText(L"abc", 4242).has_value());
    EXPECT_EQ(DecodeText(B("abc"), 4242), L"");
}

// Trailing bytes that do not fill a whole unit are dropped: three bytes in code page 1200 give
// only "a".
TEST(FileioDecoding, IncompleteUnitsAreIgnored) {
    EXPECT_EQ(DecodeText(B({0x61, 0x00, 0x62}), 1200), L"a");
    EXPECT_EQ(DecodeText(B({0x00, 0x61, 0x00}), 1201), L"a");
    EXPECT_EQ(DecodeText(B({0x61, 0, 0, 0, 0x62, 0}), 12000), L"a");
}

// A UTF-32 value past U+10FFFF turns the whole result into kUtf32ReadError, not just the part
// before it.
TEST(FileioDecoding, Utf32ValueBeyondUnicodeIsAnError) {
    EXPECT_EQ(DecodeText(B({0x61, 0, 0, 0, 0x00, 0x00, 0x11, 0x00}), 12000), kUtf32ReadError);
    EXPECT_EQ(DecodeText(B({0, 0, 0, 0x61, 0x7F, 0, 0, 0x41}), 12001), kUtf32ReadError);
    // Lone surrogates pass through as they are.
    EXPECT_EQ(DecodeText(B({0x00, 0xD8, 0, 0}), 12000), std::wstring(1, wchar_t(0xD800)));
}

// These cases pin down where a NUL in ANSI text yields kAnsiReadError. A NUL at index 3 of 8 bytes
// is kept, one at index 2 of 8 is an error, and a NUL at the start or the end passes.
TEST(FileioDecoding, AnsiTextWithEarlyNulWasNotAnsi) {
    struct Case {
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        // UTF-16 read as ANSI: the first NUL is far from the end.
        {std::string("a\0b\0c\0d\0", 8), std::wstring(kAnsiReadError)},
        {std::string("abcdef\0", 7), std::wstring(L"abcdef\0", 7)},
        {std::string("abc\0defg", 8), std::wstring(L"abc\0defg", 8)},
        {std::string("ab\0defgh", 8), std::wstring(kAnsiReadError)},
        {std::string("\0abc", 4), std::wstring(L"\0abc", 4)},
        {"plain", L"plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeText(B(c.bytes), kCodePageAnsi), c.text);
    }
}

// With no mark the code page is 0. FF FE 00 00 counts as a UTF-32 LE mark, so the two bytes after
// it are an incomplete unit and the text is empty.
TEST(FileioDecodeBuffer, MarkSelectsCodePageAndTextEndsAtFirstNul) {
    struct Case {
        Bytes bytes;
        std::int32_t requested;
        std::wstring text;
        std::int32_t codePage;
    };
    const Case cases[] = {
        {B({0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}), -1, L"ab", 1200},
        {B({0xFE, 0xFF, 0x00, 0x61, 0x00, 0x62}), -1, L"ab", 1201},
        {B({0xFF, 0xFE, 0, 0, 0x61, 0, 0, 0}), -1, L"a", 12000},
        {B({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x61}), -1, L"a", 12001},
        {B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}), -1, L"\u00E9", 65001},
        {B("abc"), -1, L"abc", 0},
        {B({0xFF, 0xFE}), -1, L"", 1200},
        {B({0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00}), -1, L"a", 1200},
        {B({0xFF, 0xFE, 0x00, 0x00, 0x62, 0x00}), -1, L"", 12000},
        // A given code page takes the bytes as they are, mark and all.
        {B({0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00}), 1200, L"\uFEFFa", 1200},
        {B({0x61, 0x00, 0x62, 0x00}), 1200, L"ab", 1200},
        {B({'a', 'b', 0, 'c'}), -1, L"ab", 0},
        {B({0xEF, 0xBB, 0xBF, 'x', 0, 'y'}), -1, L"x", 65001},
    };
    for (const Case& c : cases) {
        const DecodedBuffer decoded = DecodeBuffer(c.bytes, c.requested);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.codePage, c.codePage);
    }
}

}  // namespace
