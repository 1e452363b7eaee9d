/*
 * Wraps the Win32 open, read, write, seek and size calls used by the text-file layer, each
 * reporting success as a bool, a byte count or a system error code.
 */
#include "fileio/file_handle_io.h"

#include <algorithm>

namespace fileio {

OpenResult OpenSystemFile(const std::wstring& systemPath, FileAccess access, DWORD disposition) {
    OpenResult result;
    const DWORD desired = access == FileAccess::Read ? GENERIC_READ : GENERIC_WRITE;
    result.handle.reset(::CreateFileW(systemPath.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // The error is taken at once, before any other call can replace it.
    if (!result.handle) result.systemError = ::GetLastError();
    return result;
}

bool WriteAll(HANDLE file, ByteView bytes) {
    // WriteFile takes a 32-bit count; large buffers go in pieces.
    constexpr std::size_t kPiece = 64u << 20;
    while (!bytes.empty()) {
        const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kPiece));
        DWORD written = 0;
        // A partial write is resumed from the first unwritten byte; a write of zero bytes is
        // treated as failure so the loop cannot spin.
        if (!::WriteFile(file, bytes.data(), size, &written, nullptr) || written == 0) return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

bool ReadFully(HANDLE file, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
    constexpr std::size_t kPiece = 64u << 20;
    got = 0;
    while (got < size) {
        const DWORD want = static_cast<DWORD>(std::min(size - got, kPiece));
        DWORD read = 0;
        if (!::ReadFile(file, buffer + got, want, &read, nullptr)) return false;
        // Zero bytes means end of file: true comes back with got below size.
        if (read == 0) break;
        got += read;
    }
    return true;
}

bool SeekTo(HANDLE file, std::int64_t position) {
    LARGE_INTEGER distance;
    distance.QuadPart = position;
    return ::SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

bool SeekToEnd(HANDLE file, std::int64_t& length) {
    LARGE_INTEGER distance, position;
    distance.QuadPart = 0;
    // Moving zero bytes from the end leaves the pointer at the end and reports its offset, which
    // is the file length.
    if (!::SetFilePointerEx(file, distance, &position, FILE_END)) return false;
    length = position.QuadPart;
    return true;
}

std::int64_t MeasureLength(HANDLE file) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size)) return -1;
    return size.QuadPart;
}

}  // namespace fileio
