// Byte-order marks and line terminators, by code page.
#pragma once

#include <cstdint>
#include <optional>

#include "fileio/code_pages.h"

namespace fileio {

// The mark written at the start of a file in this code page; empty when the
// code page has none.
ByteView MarkBytes(std::int32_t codePage);

// The bytes of CR LF in this code page.
ByteView LineTerminator(std::int32_t codePage);

struct RecognizedMark {
    std::int32_t codePage;
    std::size_t length;  // bytes of the mark
};

// The mark at the start of these bytes (the first bytes of a file or a
// buffer).  FF FE 00 00 counts as UTF-32 LE only when at least 4 bytes are
// there: a 2-byte FF FE is UTF-16 LE.
std::optional<RecognizedMark> RecognizeMark(ByteView start);

}  // namespace fileio
