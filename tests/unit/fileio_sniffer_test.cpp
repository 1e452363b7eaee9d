/*
 * Checks the encoding sniffer, both SniffCodePage over whole buffers and EncodingSniffer fed in
 * pieces, which must agree with it. In these cases a buffer comes out as UTF-8 only when it holds
 * a valid multi-byte sequence and no invalid byte. It comes out as 16- or 32-bit Unicode when a
 * zero-byte pattern is found next to spaces or line ends, and as 0 otherwise. The boolean given to
 * either form decides only what empty input yields.
 */
#include <gtest/gtest.h>

#include "fileio/encoding_sniffer.h"
#include "fileio/text_encoding.h"
#include "fileio_test_support.h"

namespace {

using namespace fileio;
using fileio_test::B;

// Dereferences EncodeText's result without a check, so it is used only with text the chosen code
// page can hold.
Bytes Encoded(std::wstring_view text, std::int32_t codePage) { return *EncodeText(text, codePage); }

TEST(FileioSniffer, ContentWithoutMark) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t codePage;
    };
    // ASCII alone stays 0. One invalid byte anywhere, even after a valid sequence, turns a UTF-8
    // look back to 0, and a 16-bit pattern outranks a valid UTF-8 look.
    const Case cases[] = {
        {"ascii", B("hello world\r\n"), 0},
        {"one valid two-byte sequence", B("caf\xC3\xA9 au lait"), 65001},
        {"three- and four-byte sequences", B("\xE2\x82\xAC 5 \xF0\x9F\x98\x80"), 65001},
        {"one stray E9", B("caf\xE9 au lait"), 0},
        {"stray E9 at the very end", B("caf\xE9"), 0},
        {"valid sequence, then a stray byte", B("\xC3\xA9 ok \xE9 no"), 0},
        {"lead byte without its continuation", B("\xC3 x"), 0},
        {"lone continuation byte", B("a\x80 b"), 0},
        {"byte that leads nothing", B("a\xF8\x80\x80\x80\x80 b"), 0},
        {"utf-16 le", Encoded(L"hello world", 1200), 1200},
        {"utf-16 be", Encoded(L"hello world", 1201), 1201},
        {"utf-32 le", Encoded(L"hello world", 12000), 12000},
        {"utf-32 be", Encoded(L"hello world", 12001), 12001},
        {"utf-16 le, non-ASCII first, found at the space", Encoded(L"\u4E2D\u6587 ab", 1200), 1200},
        {"utf-16 be, found at the line end", Encoded(L"\u4E2D\u6587\r\nab", 1201), 1201},
        // The pattern wins over a valid UTF-8 look.
        {"utf-16 le text of UTF-8-looking units", Encoded(L"\uA9C3 \uA9C3", 1200), 1200},
        // Six tests without result end the search for 16-bit units.
        {"pattern after five blanks", B(std::string("a b c d e\0 \0", 12)), 1200},
        {"pattern after six tests", B(std::string("a b c d e fx \0", 14)), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SniffCodePage(c.bytes, false), c.codePage) << c.name;
    }
}

TEST(FileioSniffer, EmptyContentFollowsTheSessionPreference) {
    EXPECT_EQ(SniffCodePage({}, false), 0);
    EXPECT_EQ(SniffCodePage({}, true), 65001);
    // The preference is for empty content only.
    EXPECT_EQ(SniffCodePage(B("abc"), true), 0);
}

TEST(FileioSniffer, ChunksGiveTheSameAnswerAsOneBuffer) {
    // A UTF-8 sequence split between chunks, and a UTF-16 line end whose
    // space test lies in the second chunk.
    const Bytes utf8 = B("abc\xC3\xA9xyz");
    EncodingSniffer sniffer(false);
    // The cut after four bytes leaves the lead byte C3 in the first piece and its continuation in
    // the second, so the sniffer must carry the half sequence across Feed calls.
    sniffer.Feed(ByteView(utf8).first(4));
    sniffer.Feed(ByteView(utf8).subspan(4));
    EXPECT_EQ(sniffer.CodePage(), 65001);
    // Still unsettled, because a later invalid byte could yet turn the UTF-8 answer into 0.
    EXPECT_FALSE(sniffer.Settled());

    const Bytes utf16 = Encoded(L"\u4E2D\u6587\u4E2D\u6587 x", 1200);
    EncodingSniffer wide(false);
    // The first 8 bytes are four CJK units with no space or line end, so no test has run yet; the
    // space unit lies at bytes 8 and 9.
    wide.Feed(ByteView(utf16).first(8));
    EXPECT_FALSE(wide.Settled());
    wide.Feed(ByteView(utf16).subspan(8));
    EXPECT_TRUE(wide.Settled());
    EXPECT_EQ(wide.CodePage(), 1200);
}

TEST(FileioSniffer, SettlesOnceNothingCanChangeTheAnswer) {
    EncodingSniffer sniffer(false);
    // The stray E9 rules out UTF-8, and six spaces without a zero byte end the 16-bit search, so
    // the answer is fixed before the input ends.
    sniffer.Feed(B("a b c d e f \xE9 "));
    EXPECT_TRUE(sniffer.Settled());
    EXPECT_EQ(sniffer.CodePage(), 0);
}

}  // namespace
