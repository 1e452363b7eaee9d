/*
 * Puts one file in place for the install by a move, the system copy or a byte-by-byte copy.
 * BestFileCopy decides on a move from moveThreshold and the source size, otherwise uses
 * SystemCopy, and turns to CopyByReading only when that fails. Files of at least
 * kOffThreadCopyBytes go through the off-thread helpers, and the CopyReporter passes progress to
 * the front end. A full disk becomes a DiskFullError after the part-written target is deleted.
 * With verify, the target's size is compared with the source's and the installed kilobytes are
 * counted.
 */
#include "engine/file_copy.h"

#include <vector>

#include "base/handles.h"
#include "engine/copy_off_thread.h"
#include "engine/moved_file_security.h"
#include "fileio/file_errors.h"

namespace engine {

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

[[noreturn]] void ThrowDiskFull(const std::wstring& target) {
    // A part-written file would pass for an installed one.
    ::DeleteFileW(target.c_str());
    throw DiskFullError(target);
}

// The second attempt after a failed CopyFileW: read and write the bytes
// ourselves.  A missing source is an error of its own, because it means
// the package is incomplete and installing on would leave a broken program.
void CopyByReading(const std::wstring& source, const std::wstring& target, CopyReporter& reporter) {
    // Write sharing lets the read open a source that another process holds open for writing.
    base::FileHandle in(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw base::RuntimeError(kFileNotFound, L"BestFileCopy function", L"File not found: " + source);
        // A source another program holds is as absent for this copy as a
        // missing one: the item's error mode decides, not a silent skip.
        throw base::RuntimeError(fileio::kErrorPermissionDenied, L"BestFileCopy function",
                                 L"Permission denied: " + source);
    }
    base::FileHandle out(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    // A target that cannot be opened returns with no error. BestFileCopy then judges the outcome
    // by whether the target exists.
    if (!out) return;
    std::vector<char> buffer(1 << 16);
    DWORD got = 0;
    std::int64_t copied = 0;
    // The bytes are read in 64 KB chunks, and each chunk reports the running total to the
    // reporter.
    while (::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        DWORD written = 0;
        const bool wrote = ::WriteFile(out.get(), buffer.data(), got, &written, nullptr) != 0;
        if (!wrote || written != got) {
            // A short write without an error is a full drive as well.
            const bool full = wrote || IsDiskFull(::GetLastError());
            out.reset();
            if (full) ThrowDiskFull(target);
            ::DeleteFileW(target.c_str());
            return;
        }
        copied += got;
        // If the reporter throws, the part-written target is closed and deleted before the
        // exception goes on, so no partial file is left.
        try {
            reporter.Reached(copied);
        } catch (...) {
            out.reset();
            ::DeleteFileW(target.c_str());
            throw;
        }
    }
}

bool SystemCopy(const std::wstring& source, const std::wstring& target, std::int64_t size, CopyReporter& reporter) {
    if (size >= kOffThreadCopyBytes) return CopyFileOffThread(source, target, size, reporter);
    // FALSE means an existing target is overwritten.
    return ::CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
}

bool SystemMove(const std::wstring& source, const std::wstring& target, std::int64_t size, CopyReporter& reporter) {
    if (size >= kOffThreadCopyBytes) return MoveFileOffThread(source, target, size, reporter);
    // MOVEFILE_COPY_ALLOWED lets a move cross volumes by copying and deleting. Without
    // replace-existing, a move onto an existing target fails and the caller falls back to a copy.
    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED) != 0;
}

}  // namespace

base::RuntimeError DiskFullError(const std::wstring& target) {
    return base::RuntimeError(kDiskFull, L"BestFileCopy function",
                              L"Not enough disk space to install. The drive is full at: " + target);
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::int64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // Returns -1 when the file cannot be queried. The two 32-bit halves are joined, so high 1 and
    // low 0 gives 4294967296.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool BestFileCopy(RunState& s, const std::wstring& source, const std::wstring& target, bool verify,
                  bool clearAttributes, int attributes, std::int64_t moveThreshold, std::int64_t sourceSize,
                  CopyCounting counting) {
    // The size also decides whether the copy leaves this thread.
    const bool sizeNeeded = verify || moveThreshold > 0 || s.frontEnd != nullptr;
    // The size is read only when it is needed, and a caller-supplied sourceSize of 0 or more saves
    // the query.
    const std::int64_t size = !sizeNeeded ? -1 : sourceSize >= 0 ? sourceSize : FileSize(source);
    CopyReporter reporter(s.frontEnd, counting == CopyCounting::Counted);

    bool moved = false;
    // A threshold of 1 moves every file whatever its size. Larger thresholds move only files
    // strictly bigger than the threshold. For example, with 30 MB (31457280), a file of exactly
    // 31457280 bytes is copied and one of 31457281 bytes is moved.
    if (moveThreshold == 1) {
        moved = SystemMove(source, target, size, reporter);
    } else if (moveThreshold > 1 && size >= 0 && size > moveThreshold) {
        moved = SystemMove(source, target, size, reporter);
        s.log.WriteEvent(L" - File is > " + std::to_wstring(moveThreshold / 1024 / 1024) +
                                      (moved ? L"MB; Move performed instead and it succeeded."
                                             : L"MB; Move attempt performed instead but it failed, so trying copy."));
    }

    // A moved file keeps the security it had before. It is given the target folder's security, and
    // a failure only logs a warning.
    if (moved && !TakeFolderSecurity(target))
        s.log.WriteEvent(L" - Warning: The moved file kept the permissions it had before: " + target);
    bool done = moved;
    bool result = true;
    if (!moved) {
        if (SystemCopy(source, target, size, reporter)) {
            done = true;
        } else {
            // The last error is read straight after the failed copy, before another call can
            // change it.
            if (IsDiskFull(::GetLastError())) ThrowDiskFull(target);
            s.log.WriteEvent(L" - Warning: File failed to be copied with API.");
            // CopyByReading returns nothing, so the target decides the outcome. If it is missing,
            // the copy failed and verify is switched off. If it is newly present, the copy is
            // done. If it was there before as well, a fresh copy cannot be told from the old file,
            // so the result is false.
            const bool existedBefore = Exists(target);
            CopyByReading(source, target, reporter);
            if (!Exists(target)) {
                result = false;
                verify = false;
            } else if (!existedBefore) {
                done = true;
            } else {
                s.log.WriteEvent(L" - Warning: File possibly was failed to be copied.");
                result = false;
            }
        }
    }

    // The reporter is set to the full size once the file is in place.
    if (done && size > 0) reporter.Reached(size);
    if (done && clearAttributes) ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (done && attributes >= 0) {
        ::SetFileAttributesW(target.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : static_cast<DWORD>(attributes));
        s.log.WriteEvent(L" - File attributes set on " + target + L" is " + std::to_wstring(attributes));
    }

    // Verification checks only the size and is skipped when the size is -1. Only a verified copy
    // adds to installedSizeKb, for example 2048 bytes adds 2.0.
    if (verify && size >= 0) {
        if (FileSize(target) != size)
            throw base::RuntimeError(kCopyNotVerified, L"BestFileCopy function",
                                     L"FileCopy source and target bytes do not match or could not be verified to match.");
        s.run.filesDone.installedSizeKb += static_cast<double>(size) / 1024.0;
    }
    return result;
}

}  // namespace engine
