// The archive a one-file package carries after the bootstrapper's own
// image: found, checked as a whole before anything is written, then
// unpacked file by file, each checked again against its own digest.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive_index.h"

namespace bundle {

enum class ArchiveState {
    Good,
    Missing,    // the program carries no archive at all
    Truncated,  // the file ends before the archive does
    Damaged,    // a byte differs from what was recorded when it was made
    Unreadable  // the program file itself cannot be read
};

// Called with the bytes handled so far, out of twice the archive's size
// (one pass to check, one to unpack).
using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

class Archive {
public:
    Archive() = default;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens the program file without write sharing (nobody can change it
    // between the check and the unpacking) and checks the whole archive.
    ArchiveState Open(const std::wstring& program, const ProgressFn& progress);

    const std::vector<ArchiveEntry>& entries() const { return entries_; }
    std::uint64_t unpackedSize() const { return unpackedSize_; }
    std::uint64_t missingBytes() const { return missingBytes_; }
    // When the archive is Damaged although its digest matched: what is
    // wrong with its file list (the bundle was made so, not broken on
    // the way).
    const std::wstring& indexFault() const { return indexFault_; }

    // Unpacks every file into folder (which exists).  On failure: false,
    // with the Windows error (0 when a file's bytes did not match its
    // digest) and the file it happened at.
    bool Unpack(const std::wstring& folder, const ProgressFn& progress, DWORD& error, std::wstring& failedFile);

    // Unpacks the one file of that relative path (any letter case) to
    // target, checked against its digest: the package tool reads a
    // package's Setup.exe without unpacking the rest.  On failure: false,
    // with the Windows error (ERROR_FILE_NOT_FOUND when no entry has the
    // path, 0 when the bytes did not match).  Not part of the bootstrapper,
    // which always unpacks everything (archive_entry.cpp).
    bool UnpackFile(const std::wstring& path, const std::wstring& target, DWORD& error);

private:
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size);
    bool UnpackOne(const ArchiveEntry& entry, std::uint64_t& offset, const std::wstring& target,
                   const ProgressFn& progress, DWORD& error);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::uint64_t dataStart_ = 0;
    std::uint64_t dataSize_ = 0;
    std::uint64_t unpackedSize_ = 0;
    std::uint64_t archiveSize_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t missingBytes_ = 0;
    std::vector<ArchiveEntry> entries_;
    std::wstring indexFault_;
    std::vector<unsigned char> buffer_;
    std::vector<unsigned char> output_;
};

}  // namespace bundle
