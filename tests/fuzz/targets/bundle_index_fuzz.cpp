// The archive index a downloaded one-file package carries, with a SHA-256
// per file, as the bootstrapper reads it before it writes anything; and the
// program headers that say where the archive starts.  Input: the header's
// packed and unpacked sizes (8 bytes each), then the index.
#include "bootstrapper/archive_index.h"
#include "bootstrapper/bundle_format.h"
#include "bootstrapper/entry_path.h"
#include "bootstrapper/pe_overlay.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto end = bundle::ImageEnd(data, size < bundle::kPeHeadBytes ? size : bundle::kPeHeadBytes))
        fuzz::Check(*end > 0, "an image that ends where it starts");
    if (size < 16) return 0;
    const std::uint64_t dataSize = bundle::GetU64(data), unpackedSize = bundle::GetU64(data + 8);
    std::wstring fault;
    const auto entries = bundle::ParseArchiveIndex(data + 16, size - 16, dataSize, unpackedSize, fault);
    if (!entries) {
        fuzz::Check(!fault.empty(), "a refusal that does not say why");
        return 0;
    }

    // What was accepted adds up to the header's sizes (without wrapping
    // round), stays inside the unpacking folder, and is the index the
    // package tool would write for it.
    unsigned __int128 packed = 0, unpacked = 0;
    std::string rewritten;
    for (const bundle::ArchiveEntry& entry : *entries) {
        fuzz::Check(bundle::EntryPathFault(entry.path).empty(), "a path outside the unpacking folder");
        packed += entry.packedSize;
        unpacked += entry.size;
        bundle::PutU16(rewritten, static_cast<std::uint16_t>(entry.path.size()));
        for (wchar_t c : entry.path) bundle::PutU16(rewritten, static_cast<std::uint16_t>(c));
        rewritten.push_back(static_cast<char>(entry.storage));
        bundle::PutU64(rewritten, entry.size);
        bundle::PutU64(rewritten, entry.packedSize);
        rewritten.append(reinterpret_cast<const char*>(entry.digest.data()), entry.digest.size());
    }
    fuzz::Check(packed == dataSize && unpacked == unpackedSize, "sizes that do not add up to the header's");
    fuzz::Check(rewritten == std::string(reinterpret_cast<const char*>(data + 16), size - 16),
                "an index that reads otherwise than it was written");
    return 0;
}
