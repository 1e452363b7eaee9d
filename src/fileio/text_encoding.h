// Turning text into the bytes of a code page and back.  UTF-16 and UTF-32
// are handled here; the ANSI code page, UTF-8 and any other code page go
// through the system's conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/code_pages.h"

namespace fileio {

// What decoding yields instead of text when the bytes cannot be what the
// code page says they are.
inline constexpr std::wstring_view kUtf32ReadError = L"<<***ERROR ON UTF32 READ***>>";
inline constexpr std::wstring_view kAnsiReadError = L"<<***ERROR ON ANSI READ***>>";

// Nothing when the system cannot convert to the code page.
std::optional<Bytes> EncodeText(std::wstring_view text, std::int32_t codePage);

// The code page holds every character of the text: it comes back the same
// after encoding and decoding.
bool CodePageCarries(std::wstring_view text, std::int32_t codePage);

// A trailing incomplete UTF-16 or UTF-32 unit is ignored.  ANSI text that
// holds a NUL more than 4 characters before its end was not ANSI (a UTF-16
// file without a mark, usually) and yields kAnsiReadError.
std::wstring DecodeText(ByteView bytes, std::int32_t codePage);

struct DecodedBuffer {
    std::wstring text;
    std::int32_t codePage;  // the code page the bytes were decoded with
};

// Decodes a whole buffer (a deciphered definition file, an embedded text
// resource).  With kCodePageAuto a byte-order mark selects the code page and
// is removed; without a mark the ANSI code page is used.  The text ends
// before its first NUL character.
DecodedBuffer DecodeBuffer(ByteView bytes, std::int32_t codePage);

}  // namespace fileio
