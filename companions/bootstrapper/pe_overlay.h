// Where a program file's own image ends: the end of its last section's raw
// data.  Anything after it (the archive, then a signature) is not loaded
// by Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bundle {

// How many of the file's first bytes ImageEnd needs at most.
constexpr std::size_t kPeHeadBytes = 4096;

// head: the file's first bytes (up to kPeHeadBytes).  Nothing when they
// are not a PE program's headers.
inline std::optional<std::uint64_t> ImageEnd(const unsigned char* head, std::size_t size) {
    const auto u16 = [head](std::size_t at) { return static_cast<std::uint32_t>(head[at] | (head[at + 1] << 8)); };
    const auto u32 = [&u16](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (size < 64 || head[0] != 'M' || head[1] != 'Z') return std::nullopt;
    const std::size_t pe = u32(0x3C);
    if (pe > size - 24 || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
        return std::nullopt;
    const std::size_t sections = u16(pe + 6);
    const std::size_t table = pe + 24 + u16(pe + 20);
    if (sections == 0 || table + sections * 40 > size) return std::nullopt;
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < sections; ++i) {
        const std::size_t entry = table + i * 40;
        const std::uint64_t rawSize = u32(entry + 16), rawStart = u32(entry + 20);
        if (rawSize != 0 && rawStart + rawSize > end) end = rawStart + rawSize;
    }
    if (end == 0) return std::nullopt;
    return end;
}

}  // namespace bundle
