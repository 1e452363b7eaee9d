// The index of a one-file package's archive, read from its bytes alone: a
// downloaded bundle is untrusted input even when its digest matches (anyone
// can make one), so nothing here trusts a length or a size it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bundle {

struct ArchiveEntry {
    std::wstring path;  // relative, "\" between folders
    std::uint8_t storage = 0;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::array<std::uint8_t, 32> digest{};
};

// The entries of the index (see bundle_format.h) of an archive whose header
// announces dataSize packed and unpackedSize unpacked bytes.  Nothing when
// an entry is cut short, names a path outside the unpacking folder (see
// entry_path.h), an unknown storage, the same file as an earlier entry or
// a file where another entry has a folder, when the sizes do not add up to
// the header's, or when there is no Setup.exe; fault then says which entry
// and what is wrong with it.  Time and memory grow in step with the index.
std::optional<std::vector<ArchiveEntry>> ParseArchiveIndex(const unsigned char* bytes, std::size_t size,
                                                           std::uint64_t dataSize, std::uint64_t unpackedSize,
                                                           std::wstring& fault);

}  // namespace bundle
