#include "archive_index.h"

#include <cstring>

#include "bundle_format.h"

namespace bundle {

namespace {

// Enough for "Setup.exe": the case of A to Z is all that may differ.
bool SameNameIgnoringAsciiCase(const std::wstring& a, const wchar_t* b) {
    const auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    std::size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return i == a.size() && b[i] == L'\0';
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> ParseArchiveIndex(const unsigned char* p, std::size_t size,
                                                           std::uint64_t dataSize, std::uint64_t unpackedSize) {
    std::vector<ArchiveEntry> entries;
    std::size_t at = 0;
    std::uint64_t packedTotal = 0, unpackedTotal = 0;
    bool hasSetup = false;
    while (at < size) {
        if (size - at < 2) return std::nullopt;
        const std::size_t units = GetU16(p + at);
        at += 2;
        if (size - at < units * 2 + 1 + 8 + 8 + kDigestSize) return std::nullopt;
        ArchiveEntry entry;
        for (std::size_t i = 0; i < units; ++i) entry.path.push_back(static_cast<wchar_t>(GetU16(p + at + 2 * i)));
        at += units * 2;
        entry.storage = p[at++];
        entry.size = GetU64(p + at);
        entry.packedSize = GetU64(p + at + 8);
        at += 16;
        std::memcpy(entry.digest.data(), p + at, kDigestSize);
        at += kDigestSize;
        if (!IsSafeRelativePath(entry.path) || (entry.storage != kStored && entry.storage != kZlib))
            return std::nullopt;
        if (entry.storage == kStored && entry.packedSize != entry.size) return std::nullopt;
        // Compared before adding: a sum that wrapped round would add up.
        if (entry.packedSize > dataSize - packedTotal || entry.size > unpackedSize - unpackedTotal)
            return std::nullopt;
        packedTotal += entry.packedSize;
        unpackedTotal += entry.size;
        hasSetup = hasSetup || SameNameIgnoringAsciiCase(entry.path, kSetupProgram);
        entries.push_back(std::move(entry));
    }
    if (!hasSetup || packedTotal != dataSize || unpackedTotal != unpackedSize) return std::nullopt;
    return entries;
}

}  // namespace bundle
