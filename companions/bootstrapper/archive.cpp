/*
 * Finds the archive appended after the program's image, checks it against the header digest in one
 * streaming pass, then unpacks it entry by entry. Open sets everything Unpack relies on: the open
 * handle, where the data starts, the parsed entries and the 1 MiB read buffer. So Unpack and
 * UnpackOne only work after Open returned Good. Both passes share done_, so progress runs on from
 * the check into the unpacking. UnpackOne advances a shared offset through the data, which is why
 * entries must be taken in index order.
 */
#include "archive.h"

#include <cstring>

#include "base/sha256.h"
#include "bundle_format.h"
#include "entry_inflater.h"
#include "pe_overlay.h"

namespace bundle {

namespace {

// Largest single ReadFile and the size of the read and inflate buffers; it keeps each request well
// inside a DWORD.
constexpr std::size_t kChunk = 1 << 20;

// Makes each folder above the file, outermost first: for "a\b\c.txt" it makes root\a, then
// root\a\b, never c.txt. A folder that already exists counts as made. On any other failure
// GetLastError is left for the caller.
bool EnsureParentFolders(const std::wstring& root, const std::wstring& relative) {
    for (std::size_t slash = relative.find(L'\\'); slash != std::wstring::npos;
         slash = relative.find(L'\\', slash + 1)) {
        const std::wstring folder = root + L"\\" + relative.substr(0, slash);
        if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

}  // namespace

Archive::~Archive() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
}

// Short reads are continued until size bytes arrive; a read of zero bytes (end of file) fails
// rather than looping forever.
bool Archive::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return false;
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(size < kChunk ? size : kChunk);
        if (!::ReadFile(file_, p, want, &got, nullptr) || got == 0) return false;
        p += got;
        size -= got;
    }
    return true;
}

ArchiveState Archive::Open(const std::wstring& program, const ProgressFn& progress) {
    file_ = ::CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return ArchiveState::Unreadable;
    LARGE_INTEGER fileSize;
    if (!::GetFileSizeEx(file_, &fileSize)) return ArchiveState::Unreadable;
    const auto total = static_cast<std::uint64_t>(fileSize.QuadPart);

    // Zero-filled so that a file shorter than kPeHeadBytes is read only as far as it goes.
    unsigned char head[kPeHeadBytes] = {};
    const std::size_t headSize = total < kPeHeadBytes ? static_cast<std::size_t>(total) : kPeHeadBytes;
    if (!ReadAt(0, head, headSize)) return ArchiveState::Unreadable;
    const auto imageEnd = ImageEnd(head, headSize);
    if (!imageEnd) return ArchiveState::Unreadable;
    // An image that reaches the end of the file leaves no room for an archive.
    if (*imageEnd >= total) return ArchiveState::Missing;
    // Fewer than 64 bytes follow the image. With 10 stray bytes, the first 8 are compared to the
    // magic; if they match, 54 bytes are missing.
    if (total - *imageEnd < kHeaderSize) {
        unsigned char partial[kHeaderSize] = {};
        const auto have = static_cast<std::size_t>(total - *imageEnd);
        if (!ReadAt(*imageEnd, partial, have)) return ArchiveState::Unreadable;
        // A few stray bytes are not an archive; the start of one is a cut-short download.
        if (std::memcmp(partial, kMagic, have < sizeof kMagic ? have : sizeof kMagic) != 0)
            return ArchiveState::Missing;
        missingBytes_ = kHeaderSize - have;
        return ArchiveState::Truncated;
    }

    unsigned char header[kHeaderSize];
    if (!ReadAt(*imageEnd, header, kHeaderSize)) return ArchiveState::Unreadable;
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return ArchiveState::Missing;
    // Offsets 8, 16 and 24 follow the magic, as bundle_format.h lays them out.
    const std::uint64_t indexSize = GetU64(header + 8);
    dataSize_ = GetU64(header + 16);
    unpackedSize_ = GetU64(header + 24);
    const std::uint64_t available = total - *imageEnd - kHeaderSize;
    // Both caps come before the sum below, so indexSize + dataSize_ cannot wrap round.
    if (indexSize > kMaxIndexSize || dataSize_ > (1ull << 62)) return ArchiveState::Damaged;
    if (indexSize + dataSize_ > available) {
        // With index 100, data 1000 and 600 bytes available, 500 bytes are missing.
        missingBytes_ = indexSize + dataSize_ - available;
        return ArchiveState::Truncated;
    }
    archiveSize_ = indexSize + dataSize_;
    dataStart_ = *imageEnd + kHeaderSize + indexSize;

    // The digest covers the header's first 32 bytes, the index and the data. It is stored right
    // after those 32 bytes.
    base::Sha256 hash;
    hash.Add(header, kDigestedHeaderBytes);
    std::string index(static_cast<std::size_t>(indexSize), '\0');
    if (!ReadAt(*imageEnd + kHeaderSize, index.data(), index.size())) return ArchiveState::Unreadable;
    hash.Add(index.data(), index.size());
    buffer_.resize(kChunk);
    // The check pass counts the index as already done and then adds each data chunk, so it ends at
    // archiveSize_, half of work.
    const std::uint64_t work = 2 * archiveSize_;
    done_ = indexSize;
    for (std::uint64_t at = 0; at < dataSize_;) {
        const std::size_t n = static_cast<std::size_t>(dataSize_ - at < kChunk ? dataSize_ - at : kChunk);
        if (!ReadAt(dataStart_ + at, buffer_.data(), n)) return ArchiveState::Unreadable;
        hash.Add(buffer_.data(), n);
        at += n;
        done_ += n;
        if (progress) progress(done_, work);
    }
    if (std::memcmp(hash.Finish().data(), header + kDigestedHeaderBytes, kDigestSize) != 0)
        return ArchiveState::Damaged;
    // The digest matched, so the index is what the package tool wrote; it
    // is still read as untrusted input.
    auto entries = ParseArchiveIndex(reinterpret_cast<const unsigned char*>(index.data()), index.size(), dataSize_,
                                     unpackedSize_, indexFault_);
    // indexFault_ now says what the parser refused.
    if (!entries) return ArchiveState::Damaged;
    entries_ = std::move(*entries);
    return ArchiveState::Good;
}

bool Archive::Unpack(const std::wstring& folder, const ProgressFn& progress, DWORD& error,
                     std::wstring& failedFile) {
    // Each UnpackOne moves offset on by its entry's packedSize, so the next entry's bytes start
    // where the last ended.
    std::uint64_t offset = dataStart_;
    output_.resize(kChunk);
    // Files come folder by folder: each folder is made once, not once per
    // file (thousands of small files spent seconds asking again).
    std::wstring lastParent;
    for (const ArchiveEntry& entry : entries_) {
        // Set before any step that can fail, so every false return names this file; cleared only
        // on success.
        failedFile = entry.path;
        const std::size_t slash = entry.path.rfind(L'\\');
        const std::wstring parent = slash == std::wstring::npos ? L"" : entry.path.substr(0, slash);
        // Files at the top level have no parent to make. Folders met again after another folder
        // are asked for again, which succeeds because existing ones count as made.
        if (!parent.empty() && parent != lastParent && !EnsureParentFolders(folder, entry.path)) {
            error = ::GetLastError();
            return false;
        }
        lastParent = parent;
        if (!UnpackOne(entry, offset, folder + L"\\" + entry.path, progress, error)) return false;
    }
    failedFile.clear();
    return true;
}

bool Archive::UnpackOne(const ArchiveEntry& entry, std::uint64_t& offset, const std::wstring& target,
                        const ProgressFn& progress, DWORD& error) {
    // CREATE_NEW fails on a file that already exists instead of overwriting it.
    HANDLE out = ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return false;
    }
    base::Sha256 hash;
    // Stays 0 unless a read or write fails, so a digest mismatch or damaged stream reports 0.
    error = 0;
    // Hashes exactly the bytes written, so the digest checks the file as it lands on disk.
    const EntryInflater::Sink write = [&](const unsigned char* data, std::size_t n) {
        hash.Add(data, n);
        DWORD put = 0;
        if (!::WriteFile(out, data, static_cast<DWORD>(n), &put, nullptr) || put != n) {
            error = ::GetLastError();
            return false;
        }
        return true;
    };

    EntryInflater inflater(entry.storage, entry.size, output_);
    bool ok = true;
    for (std::uint64_t left = entry.packedSize; ok && left > 0;) {
        const std::size_t n = static_cast<std::size_t>(left < kChunk ? left : kChunk);
        if (!ReadAt(offset, buffer_.data(), n)) {
            error = ::GetLastError();
            ok = false;
            break;
        }
        offset += n;
        left -= n;
        done_ += n;
        // last is true on the final chunk, letting the inflater reject a stream that ends early or
        // late.
        ok = inflater.Feed(buffer_.data(), n, left == 0, write);
        if (progress) progress(done_, 2 * archiveSize_);
    }
    if (ok && (!inflater.Complete() || hash.Finish() != entry.digest)) ok = false;
    // The handle is always closed; a close failure is reported only when nothing failed before,
    // keeping the first error.
    if (!::CloseHandle(out) && ok) {
        error = ::GetLastError();
        ok = false;
    }
    return ok;
}

}  // namespace bundle
