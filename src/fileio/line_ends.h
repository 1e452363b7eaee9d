// Finding where a line ends in bytes read from a file.  A line ends at CR LF,
// a lone CR, or a lone LF (unless LF is not to count).  In UTF-16 and UTF-32
// the terminator must be a whole character unit, so that a CR or LF byte
// inside another character never splits a line.
#pragma once

#include <cstdint>

#include "fileio/code_pages.h"

namespace fileio {

struct LineScan {
    bool complete;  // a terminator was found, or the data ended
    // complete: the bytes of the line's text; otherwise the offset at which
    // to resume the scan once more bytes have been read (always on a unit
    // boundary, before any CR that waits for its LF).
    std::size_t lineBytes;
    std::size_t terminatorBytes;
};

// Scans bytes that begin on a character unit, from `from` (a unit boundary).
// Without endOfData a CR in the last unit is not decided yet: the next unit
// may be its LF.
LineScan FindLineEnd(ByteView bytes, std::size_t from, std::int32_t codePage,
                     bool lfIsNotATerminator, bool endOfData);

}  // namespace fileio
