// The few Win32 file calls the text-file layer makes, each reduced to what
// the layer needs to know: success, bytes moved, or the system error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/handles.h"
#include "fileio/code_pages.h"

namespace fileio {

enum class FileAccess { Read, Write };

struct OpenResult {
    base::FileHandle handle;
    DWORD systemError = 0;  // when the handle is not valid
};

// Read and write sharing, sequential access: other programs (and other slots)
// may read a file while it is written, as the log is.
OpenResult OpenSystemFile(const std::wstring& systemPath, FileAccess access, DWORD disposition);

bool WriteAll(HANDLE file, ByteView bytes);

// Reads until `size` bytes have come or the file ends; false on a failed read.
bool ReadFully(HANDLE file, std::uint8_t* buffer, std::size_t size, std::size_t& got);

bool SeekTo(HANDLE file, std::int64_t position);
bool SeekToEnd(HANDLE file, std::int64_t& length);

// -1 when it cannot be measured.
std::int64_t MeasureLength(HANDLE file);

}  // namespace fileio
