// Guessing the encoding of text that has no byte-order mark.
//
// Two things are watched at once.  ASCII characters stored as 16- or 32-bit
// units show as zero bytes beside the character: that is tested at the start
// and at each space, CR and LF (the places where an ASCII character is
// certain to stand), up to six times.  And the bytes are validated as UTF-8.
// A 16/32-bit pattern wins; otherwise UTF-8 when at least one multi-byte
// sequence was complete and no byte was out of place; otherwise ANSI.
#pragma once

#include <cstdint>

#include "fileio/code_pages.h"

namespace fileio {

// Sniffing never looks further than this into a file.
inline constexpr std::uint64_t kSniffLimit = 100'000'000;

class EncodingSniffer {
public:
    explicit EncodingSniffer(bool preferUtf8ForEmpty) : preferUtf8ForEmpty_(preferUtf8ForEmpty) {}

    // The bytes in order.  Every chunk but the last must hold a multiple of
    // 4 bytes, so that no 16- or 32-bit unit is split between two chunks.
    void Feed(ByteView chunk);

    // True when more bytes cannot change the answer.
    bool Settled() const;

    // 0 (ANSI), 65001, 1200, 1201, 12000 or 12001.
    std::int32_t CodePage() const;

private:
    void TestUnitPattern(ByteView chunk, std::size_t index);
    void ValidateUtf8(std::uint8_t byte);

    bool preferUtf8ForEmpty_;
    std::uint64_t offset_ = 0;
    int patternTestsLeft_ = 6;
    std::int32_t patternCodePage_ = kCodePageAnsi;  // set once a pattern matched
    bool patternFound_ = false;
    int utf8Pending_ = 0;  // continuation bytes still expected
    bool utf8SequenceSeen_ = false;
    bool utf8Invalid_ = false;
};

// Sniffs a whole buffer at once.
std::int32_t SniffCodePage(ByteView bytes, bool preferUtf8ForEmpty);

// UTF-8 text beyond ASCII without a byte-order mark: a reader that takes a
// file without a mark for ANSI, as the definition's reader does, garbles it.
bool IsUnmarkedUtf8(ByteView bytes);

}  // namespace fileio
