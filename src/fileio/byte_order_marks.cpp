/*
 * Keeps the byte-order marks and CR LF bytes of the five Unicode code pages as constant arrays and
 * hands out views of them; RecognizeMark tries each mark, through MarkBytes, against the start of
 * a buffer and reports the first that fits.
 */
#include "fileio/byte_order_marks.h"

#include <algorithm>
#include <array>

namespace fileio {

namespace {

constexpr std::array<std::uint8_t, 2> kMarkUtf16Le{0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kMarkUtf16Be{0xFE, 0xFF};
constexpr std::array<std::uint8_t, 4> kMarkUtf32Le{0xFF, 0xFE, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kMarkUtf32Be{0x00, 0x00, 0xFE, 0xFF};
constexpr std::array<std::uint8_t, 3> kMarkUtf8{0xEF, 0xBB, 0xBF};

constexpr std::array<std::uint8_t, 4> kEndUtf16Le{0x0D, 0x00, 0x0A, 0x00};
constexpr std::array<std::uint8_t, 4> kEndUtf16Be{0x00, 0x0D, 0x00, 0x0A};
constexpr std::array<std::uint8_t, 8> kEndUtf32Le{0x0D, 0, 0, 0, 0x0A, 0, 0, 0};
constexpr std::array<std::uint8_t, 8> kEndUtf32Be{0, 0, 0, 0x0D, 0, 0, 0, 0x0A};
constexpr std::array<std::uint8_t, 2> kEndBytes{0x0D, 0x0A};

// A buffer shorter than the prefix never matches, so a 2-byte FF FE cannot pass for the 4-byte
// UTF-32 LE mark.
bool StartsWith(ByteView bytes, ByteView prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

// The views point at static arrays and stay valid for the whole run; ANSI and any other number get
// an empty view.
ByteView MarkBytes(std::int32_t codePage) {
    switch (codePage) {
        case kCodePageUtf16Le: return kMarkUtf16Le;
        case kCodePageUtf16Be: return kMarkUtf16Be;
        case kCodePageUtf32Le: return kMarkUtf32Le;
        case kCodePageUtf32Be: return kMarkUtf32Be;
        case kCodePageUtf8: return kMarkUtf8;
        default: return {};
    }
}

ByteView LineTerminator(std::int32_t codePage) {
    switch (codePage) {
        case kCodePageUtf16Le: return kEndUtf16Le;
        case kCodePageUtf16Be: return kEndUtf16Be;
        case kCodePageUtf32Le: return kEndUtf32Le;
        case kCodePageUtf32Be: return kEndUtf32Be;
        // Code pages with 1-byte units, UTF-8 and ANSI among them, use the two plain bytes.
        default: return kEndBytes;
    }
}

std::optional<RecognizedMark> RecognizeMark(ByteView start) {
    // UTF-32 LE first: its mark begins with the UTF-16 LE one.
    for (std::int32_t codePage : {kCodePageUtf32Le, kCodePageUtf32Be, kCodePageUtf8,
                                  kCodePageUtf16Le, kCodePageUtf16Be}) {
        ByteView mark = MarkBytes(codePage);
        if (StartsWith(start, mark)) return RecognizedMark{codePage, mark.size()};
    }
    return std::nullopt;
}

}  // namespace fileio
