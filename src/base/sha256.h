// SHA-256 (FIPS 180-4), in the program itself: the system's providers offer
// it only from Windows XP SP3 on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace base {

class Sha256 {
public:
    Sha256();
    void Add(const void* data, std::size_t size);
    std::array<std::uint8_t, 32> Finish();

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// A digest as 64 lower-case hexadecimal digits.
std::wstring DigestHex(const std::array<std::uint8_t, 32>& digest);
std::wstring Sha256Hex(const void* data, std::size_t size);
// The digest of a file's bytes; nothing when it cannot be read.
std::optional<std::wstring> FileSha256Hex(const std::wstring& path);

}  // namespace base
