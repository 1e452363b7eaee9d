#include "fileio/encoding_sniffer.h"

#include "fileio/byte_order_marks.h"

namespace fileio {

void EncodingSniffer::Feed(ByteView chunk) {
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const std::uint8_t byte = chunk[i];
        if (!patternFound_ && patternTestsLeft_ > 0 &&
            (offset_ + i == 0 || byte == ' ' || byte == '\r' || byte == '\n')) {
            TestUnitPattern(chunk, i);
        }
        ValidateUtf8(byte);
    }
    offset_ += chunk.size();
}

// Looks at the 32-bit and the 16-bit unit that hold the byte at index; units
// are aligned to the start of the data.  Chunks start at multiples of 4, so
// a unit never reaches into the previous chunk.
void EncodingSniffer::TestUnitPattern(ByteView chunk, std::size_t index) {
    const std::uint64_t position = offset_ + index;
    const std::size_t unit32 = index - static_cast<std::size_t>(position % 4);
    if (unit32 + 4 <= chunk.size()) {
        const std::uint8_t* u = &chunk[unit32];
        if (u[0] != 0 && u[1] == 0 && u[2] == 0 && u[3] == 0) patternCodePage_ = kCodePageUtf32Le;
        if (u[0] == 0 && u[1] == 0 && u[2] == 0 && u[3] != 0) patternCodePage_ = kCodePageUtf32Be;
    }
    const std::size_t unit16 = index - static_cast<std::size_t>(position % 2);
    if (patternCodePage_ == kCodePageAnsi && unit16 + 2 <= chunk.size()) {
        const std::uint8_t* u = &chunk[unit16];
        if (u[0] != 0 && u[1] == 0) patternCodePage_ = kCodePageUtf16Le;
        if (u[0] == 0 && u[1] != 0) patternCodePage_ = kCodePageUtf16Be;
    }
    patternFound_ = patternCodePage_ != kCodePageAnsi;
    if (!patternFound_) --patternTestsLeft_;
}

void EncodingSniffer::ValidateUtf8(std::uint8_t byte) {
    if (utf8Pending_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            if (--utf8Pending_ == 0) utf8SequenceSeen_ = true;
            return;
        }
        // The lead byte before this one stood outside a complete sequence.
        utf8Invalid_ = true;
        utf8Pending_ = 0;
    }
    if (byte < 0x80) return;
    if ((byte & 0xE0) == 0xC0) {
        utf8Pending_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        utf8Pending_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        utf8Pending_ = 3;
    } else {
        utf8Invalid_ = true;
    }
}

bool EncodingSniffer::Settled() const {
    return patternFound_ || (patternTestsLeft_ == 0 && utf8Invalid_);
}

std::int32_t EncodingSniffer::CodePage() const {
    if (offset_ == 0) return preferUtf8ForEmpty_ ? kCodePageUtf8 : kCodePageAnsi;
    if (patternFound_) return patternCodePage_;
    // A sequence cut off at the end is neither proof nor disproof: the data
    // may have been cut at the sniffing limit.
    if (utf8SequenceSeen_ && !utf8Invalid_) return kCodePageUtf8;
    return kCodePageAnsi;
}

std::int32_t SniffCodePage(ByteView bytes, bool preferUtf8ForEmpty) {
    EncodingSniffer sniffer(preferUtf8ForEmpty);
    sniffer.Feed(bytes);
    return sniffer.CodePage();
}

bool IsUnmarkedUtf8(ByteView bytes) {
    return !RecognizeMark(bytes) && SniffCodePage(bytes, false) == kCodePageUtf8;
}

}  // namespace fileio
