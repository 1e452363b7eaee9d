// The layout of a one-file package: the bootstrapper program, then the
// archive appended after its last section, so that an Authenticode
// signature added afterwards (it goes after everything else) covers the
// archive and never moves it.
//
//   header   "KVXBND01", u64 index size, u64 data size, u64 unpacked size,
//            32-byte SHA-256 of the header's first 32 bytes, the index and
//            the data
//   index    per file: u16 path length (UTF-16 units), the relative path
//            (UTF-16 LE, "\" between folders), u8 storage (0 stored,
//            1 zlib stream), u64 size, u64 packed size, 32-byte SHA-256 of
//            the file's bytes
//   data     the files' packed bytes, in index order
//
// All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bundle {

constexpr char kMagic[8] = {'K', 'V', 'X', 'B', 'N', 'D', '0', '1'};
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kDigestedHeaderBytes = 32;
constexpr std::size_t kDigestSize = 32;
// An index larger than this is damage, not a package.
constexpr std::uint64_t kMaxIndexSize = 64ull * 1024 * 1024;
constexpr std::uint8_t kStored = 0;
constexpr std::uint8_t kZlib = 1;
// The program every package starts with.
constexpr wchar_t kSetupProgram[] = L"Setup.exe";

inline void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

inline void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::uint64_t GetU64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

inline std::uint16_t GetU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace bundle
