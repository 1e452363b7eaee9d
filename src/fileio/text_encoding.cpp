/*
 * Encodes and decodes UTF-16 and UTF-32 itself and hands every other code page to the system
 * conversion. EncodeText and DecodeText choose the path by code page. CodePageCarries tests a text
 * by encoding it and decoding it again. DecodeBuffer adds byte-order-mark detection for
 * kCodePageAuto and cuts the text at its first NUL. Decoding failures come back as marker text
 * rather than as an error.
 */
#include "fileio/text_encoding.h"

#include <bit>
#include <cstring>

#include "fileio/byte_order_marks.h"
#include "fileio/system_code_page.h"

namespace fileio {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUnit(Bytes& out, std::uint32_t value, std::size_t size, bool bigEndian) {
    for (std::size_t i = 0; i < size; ++i) {
        // Little-endian writes the low byte first: the 2-byte unit 0x1234 becomes 34 12, and
        // big-endian becomes 12 34.
        const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

std::uint32_t ReadUnit(const std::uint8_t* p, std::size_t size, bool bigEndian) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
        value |= static_cast<std::uint32_t>(p[i]) << shift;
    }
    return value;
}

Bytes EncodeUtf16(std::wstring_view text, bool bigEndian) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (wchar_t c : text) AppendUnit(out, static_cast<std::uint16_t>(c), 2, bigEndian);
    return out;
}

// Surrogate pairs become one code point; a lone surrogate is written as its
// own unit, which reads back as the same UTF-16 unit.
Bytes EncodeUtf32(std::wstring_view text, bool bigEndian) {
    Bytes out;
    out.reserve(text.size() * 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<std::uint16_t>(text[i]);
        if (IsHighSurrogate(c) && i + 1 < text.size() &&
            IsLowSurrogate(static_cast<std::uint16_t>(text[i + 1]))) {
            const char32_t low = static_cast<std::uint16_t>(text[++i]);
            // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUnit(out, c, 4, bigEndian);
    }
    return out;
}

// A whole definition passes through here: the units are written in place
// rather than appended one by one.
std::wstring DecodeUtf16(ByteView bytes, bool bigEndian) {
    // Halving the byte count drops an odd trailing byte.
    std::wstring text(bytes.size() / 2, L'\0');
    // A definition is mostly UTF-16 LE, which is already Windows's own form
    // of the text: copied whole rather than character by character.
    if constexpr (sizeof(wchar_t) == 2 && std::endian::native == std::endian::little) {
        if (!bigEndian) {
            std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
            return text;
        }
    }
    const int high = bigEndian ? 0 : 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(bytes[2 * i + high] << 8 | bytes[2 * i + 1 - high]);
    return text;
}

// Characters beyond the 16-bit range come back as surrogate pairs; a value
// that is no Unicode character at all means the bytes are not UTF-32.
std::wstring DecodeUtf32(ByteView bytes, bool bigEndian) {
    std::wstring text;
    text.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const std::uint32_t c = ReadUnit(&bytes[i], 4, bigEndian);
        if (c <= 0xFFFF) {
            text.push_back(static_cast<wchar_t>(c));
        } else if (c <= 0x10FFFF) {
            // Example: 0x1F600 - 0x10000 = 0xF600, which gives high unit D800 + 0x3D = D83D and
            // low unit DC00 + 0x200 = DE00.
            text.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            // The marker replaces the whole text, including everything decoded before the bad
            // value.
            return std::wstring(kUtf32ReadError);
        }
    }
    return text;
}

}  // namespace

std::optional<Bytes> EncodeText(std::wstring_view text, std::int32_t codePage) {
    switch (codePage) {
        case kCodePageUtf16Le: return EncodeUtf16(text, false);
        case kCodePageUtf16Be: return EncodeUtf16(text, true);
        case kCodePageUtf32Le: return EncodeUtf32(text, false);
        case kCodePageUtf32Be: return EncodeUtf32(text, true);
        default: return SystemTextToBytes(text, codePage);
    }
}

bool CodePageCarries(std::wstring_view text, std::int32_t codePage) {
    // Code pages with units larger than one byte, and UTF-8, are taken to carry any text without a
    // test. Only the other code pages get the round trip.
    if (CodeUnitSize(codePage) > 1 || codePage == kCodePageUtf8) return true;
    const std::optional<Bytes> bytes = EncodeText(text, codePage);
    // A character the code page lacks is substituted when encoded, so the decoded text differs. A
    // conversion the system refuses also counts as not carried.
    return bytes && DecodeText(*bytes, codePage) == text;
}

std::wstring DecodeText(ByteView bytes, std::int32_t codePage) {
    switch (codePage) {
        case kCodePageUtf16Le: return DecodeUtf16(bytes, false);
        case kCodePageUtf16Be: return DecodeUtf16(bytes, true);
        case kCodePageUtf32Le: return DecodeUtf32(bytes, false);
        case kCodePageUtf32Be: return DecodeUtf32(bytes, true);
        default: break;
    }
    std::wstring text = SystemBytesToText(bytes, codePage);
    if (codePage == kCodePageAnsi && text.size() > 4) {
        const std::size_t nul = text.find(L'\0');
        // Example: 10 characters with a NUL at index 3 leave 6 characters after it, more than 4,
        // so the marker is returned. A NUL among the last 4 characters is let through.
        if (nul != std::wstring::npos && text.size() - nul - 1 > 4) return std::wstring(kAnsiReadError);
    }
    return text;
}

DecodedBuffer DecodeBuffer(ByteView bytes, std::int32_t codePage) {
    if (codePage == kCodePageAuto) {
        codePage = kCodePageAnsi;
        if (auto mark = RecognizeMark(bytes)) {
            codePage = mark->codePage;
            // The mark's bytes are cut off before decoding, so they never become text.
            bytes = bytes.subspan(mark->length);
        }
    }
    std::wstring text = DecodeText(bytes, codePage);
    // Everything from the first NUL onwards is dropped, so a buffer padded with NULs ends where
    // its content ends.
    if (const std::size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    return {std::move(text), codePage};
}

}  // namespace fileio
