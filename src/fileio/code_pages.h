// Code pages as the text-file layer understands them.  They are Windows
// code-page numbers; the six named here are handled by the layer itself (or
// have a fixed byte-order mark), any other number goes to the system's
// multi-byte conversion.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fileio {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::int32_t kCodePageAnsi = 0;  // the system ANSI code page
inline constexpr std::int32_t kCodePageUtf16Le = 1200;
inline constexpr std::int32_t kCodePageUtf16Be = 1201;
inline constexpr std::int32_t kCodePageUtf32Le = 12000;
inline constexpr std::int32_t kCodePageUtf32Be = 12001;
inline constexpr std::int32_t kCodePageUtf8 = 65001;
// As an argument: the slot's code page when writing, the session default when
// opening for output, detection when opening for input or decoding.
inline constexpr std::int32_t kCodePageAuto = -1;

// Bytes per character unit: 2 for UTF-16, 4 for UTF-32, 1 for everything else.
constexpr std::size_t CodeUnitSize(std::int32_t codePage) {
    switch (codePage) {
        case kCodePageUtf16Le:
        case kCodePageUtf16Be: return 2;
        case kCodePageUtf32Le:
        case kCodePageUtf32Be: return 4;
        default: return 1;
    }
}

}  // namespace fileio
