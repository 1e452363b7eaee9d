/*
 * Scans bytes one character unit at a time for CR or LF and reports where the line's text ends and
 * how long its terminator is.
 */
#include "fileio/line_ends.h"

namespace fileio {

namespace {

// The unit value of CR or LF in this code page's byte order.
bool IsUnit(ByteView bytes, std::size_t at, std::size_t unit, bool bigEndian, std::uint8_t ascii) {
    for (std::size_t i = 0; i < unit; ++i) {
        // The character sits in the first byte for little-endian and the last for big-endian; all
        // other bytes must be zero.
        const bool low = bigEndian ? i == unit - 1 : i == 0;
        if (bytes[at + i] != (low ? ascii : 0)) return false;
    }
    return true;
}

}  // namespace

LineScan FindLineEnd(ByteView bytes, std::size_t from, std::int32_t codePage,
                     bool lfIsNotATerminator, bool endOfData) {
    const std::size_t unit = CodeUnitSize(codePage);
    const bool bigEndian = codePage == kCodePageUtf16Be || codePage == kCodePageUtf32Be;
    std::size_t at = from;
    for (; at + unit <= bytes.size(); at += unit) {
        if (IsUnit(bytes, at, unit, bigEndian, '\r')) {
            if (at + 2 * unit <= bytes.size()) {
                const bool crLf = IsUnit(bytes, at + unit, unit, bigEndian, '\n');
                // For UTF-16 LE bytes 41 00 0D 00 0A 00 scanned from 0, the text ends at offset 2
                // and the terminator is 4 bytes.
                return {true, at, crLf ? 2 * unit : unit};
            }
            if (!endOfData) return {false, at, 0};
            return {true, at, unit};
        }
        if (!lfIsNotATerminator && IsUnit(bytes, at, unit, bigEndian, '\n')) return {true, at, unit};
    }
    if (endOfData) return {true, bytes.size(), 0};
    return {false, at, 0};
}

}  // namespace fileio
