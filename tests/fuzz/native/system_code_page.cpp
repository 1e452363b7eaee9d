// The system's multi-byte conversion for the native (Linux) fuzzing build,
// where MultiByteToWideChar does not exist.  The readers only ever meet the
// ANSI code page and UTF-8, so this knows Windows-1252 (taken for the ANSI
// code page and any other number) and UTF-8 as Windows converts them: text
// in UTF-16 units, a malformed UTF-8 sequence as U+FFFD, a character the
// code page lacks as "?".  It is what the readers are fuzzed with, not what
// Setup.exe runs.
#include "fileio/system_code_page.h"

#include <array>

namespace fileio {

namespace {

// Windows-1252's 0x80..0x9F; the five unassigned bytes map to themselves.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80..0x9F are looked up in the table and every other byte keeps its value, so 0x41 stays
// U+0041 and 0x80 becomes kHigh1252[0], U+20AC.
wchar_t From1252(std::uint8_t byte) {
    return static_cast<wchar_t>(byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : byte);
}

// This reverses From1252: units below 0x80 and from 0xA0 to 0xFF are their own byte, the rest are
// found by a linear search of the table, and nullopt means the code page has no byte for that
// unit.
std::optional<std::uint8_t> To1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kHigh1252.size(); ++i)
        if (kHigh1252[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

// Expects a scalar value no higher than U+10FFFF; FromUtf8 checks this before calling. For
// U+1F600, 0xF600 >> 10 gives 0x3D, so the high unit is 0xD83D, and 0xF600 & 0x3FF gives 0x200, so
// the low unit is 0xDE00.
void AppendCodePoint(std::wstring& text, char32_t c) {
    if (c <= 0xFFFF) {
        text.push_back(static_cast<wchar_t>(c));
    } else {
        text.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
        text.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
}

std::wstring FromUtf8(ByteView bytes) {
    std::wstring text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        // Length 0 marks a byte that cannot start a sequence: a continuation byte 0x80..0xBF, the
        // overlong leads 0xC0 and 0xC1, or 0xF5 and above.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 1) {
            text.push_back(lead);
            ++i;
            continue;
        }
        char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        std::size_t k = 1;
        // The loop stops at the end of the input or at the first byte that is not a continuation
        // byte. k counts the lead byte plus the continuation bytes taken so far.
        for (; length != 0 && k < length && i + k < bytes.size() && (bytes[i + k] & 0xC0) == 0x80; ++k)
            c = (c << 6) | (bytes[i + k] & 0x3F);
        const bool complete = length != 0 && k == length;
        // Only 3-byte forms need this test. Leads from 0xC2 already rule out overlong 2-byte
        // forms, and inRange rules out 4-byte ones. For example, E0 80 80 yields c = 0 and is
        // rejected.
        const bool shortest = length != 3 || c >= 0x800;
        const bool inRange = length != 4 || (c >= 0x10000 && c <= 0x10FFFF);
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (complete && shortest && inRange && !surrogate) {
            AppendCodePoint(text, c);
            i += length;
        } else {
            text.push_back(static_cast<wchar_t>(0xFFFD));
            // One U+FFFD covers the lead byte and the continuation bytes it took, so E2 82 41
            // gives U+FFFD and then 'A'.
            i += length == 0 ? 1 : k;
        }
    }
    return text;
}

Bytes ToUtf8(std::wstring_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each wchar_t is read as one UTF-16 unit, keeping only its low 16 bits even where wchar_t
        // is 32 bits wide.
        char32_t c = static_cast<char16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && static_cast<char16_t>(text[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(text[i + 1]) <= 0xDFFF) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i also
            // consumes the low unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate is written as U+FFFD, which becomes the bytes EF BF BD.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// Any number other than UTF-8 is decoded as Windows-1252, one text unit per byte.
std::wstring SystemBytesToText(ByteView bytes, std::int32_t codePage) {
    if (codePage == kCodePageUtf8) return FromUtf8(bytes);
    std::wstring text;
    text.reserve(bytes.size());
    for (std::uint8_t byte : bytes) text.push_back(From1252(byte));
    return text;
}

std::optional<Bytes> SystemTextToBytes(std::wstring_view text, std::int32_t codePage) {
    if (codePage == kCodePageUtf8) return ToUtf8(text);
    Bytes bytes;
    bytes.reserve(text.size());
    // A unit with no byte becomes '?', so this path never returns nullopt.
    for (wchar_t c : text) bytes.push_back(To1252(static_cast<char16_t>(c)).value_or(static_cast<std::uint8_t>('?')));
    return bytes;
}

}  // namespace fileio
