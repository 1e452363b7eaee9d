/*
 * Converts between the stored form of a definition and its text bytes. Writing puts the marker
 * first as 12 little-endian UTF-16 units, then every text byte XOR-ed with the mask. Reading
 * checks for that marker, drops it and applies the same XOR, which undoes itself. Input without
 * the marker is returned unchanged.
 */
#include "definition/stored_definition.h"

#include <algorithm>
#include <cstring>

namespace definition {

namespace {

constexpr std::size_t kMarkerBytes = 24;

bool StartsWithMarker(std::string_view bytes) {
    // The 12 marker units take 24 bytes, so a buffer of exactly 24 bytes (the marker with no text
    // after it) is also returned as plain.
    if (bytes.size() <= kMarkerBytes) return false;
    for (std::size_t i = 0; i < 12; ++i) {
        // Each unit is rebuilt low byte first, the order EncByteArrayBinary writes it in. Only the
        // 12 characters are compared, not the array's terminating null.
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        if (static_cast<wchar_t>(low | (high << 8)) != kStoredMarker[i]) return false;
    }
    return true;
}

}  // namespace

std::string DecByteArrayBinary(std::string_view bytes, const std::function<void()>& pumpEvents) {
    if (!StartsWithMarker(bytes)) return std::string(bytes);
    std::string out(bytes.substr(kMarkerBytes));
    // Block by block, the window's messages answered after each whole one:
    // the bytes of a block are unmasked in one tight loop.
    for (std::size_t begin = 0; begin < out.size(); begin += kPumpEveryBytes) {
        const std::size_t end = std::min(out.size(), begin + kPumpEveryBytes);
        for (std::size_t k = begin; k < end; ++k)
            out[k] = static_cast<char>(static_cast<unsigned char>(out[k]) ^ kStoredMask);
        // The callback runs only after a full block. A 150,000-byte payload is handled as blocks
        // of 65,536, 65,536 and 18,928 bytes, so it is called twice.
        if (pumpEvents && end - begin == kPumpEveryBytes) pumpEvents();
    }
    return out;
}

std::string EncByteArrayBinary(std::string_view textBytes) {
    std::string out;
    out.reserve(kMarkerBytes + textBytes.size());
    for (std::size_t i = 0; i < 12; ++i) {
        // Low byte then high byte of each marker unit, 24 bytes in all, so StartsWithMarker
        // recognises the result.
        out += static_cast<char>(kStoredMarker[i] & 0xFF);
        out += static_cast<char>((kStoredMarker[i] >> 8) & 0xFF);
    }
    for (char c : textBytes) out += static_cast<char>(static_cast<unsigned char>(c) ^ kStoredMask);
    return out;
}

}  // namespace definition
