// The run-time errors of the text-file layer.  Callers' error handlers test
// these numbers (53 "file not found" above all), so every system failure of
// an open is reduced to a few of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/errors.h"

namespace fileio {

inline constexpr std::int32_t kErrorBadFileNumber = 52;
inline constexpr std::int32_t kErrorFileNotFound = 53;
inline constexpr std::int32_t kErrorFileAlreadyOpen = 55;
inline constexpr std::int32_t kErrorDeviceIo = 57;
inline constexpr std::int32_t kErrorFileAlreadyExists = 58;
inline constexpr std::int32_t kErrorTooManyFiles = 67;
inline constexpr std::int32_t kErrorPermissionDenied = 70;
inline constexpr std::int32_t kErrorPathFileAccess = 75;
inline constexpr std::int32_t kErrorOutOfMemory = 7;
// A system error that none of the numbers above stands for.
inline constexpr std::int32_t kErrorUnmappedFileError = static_cast<std::int32_t>(0x80040201u);

// The operations whose unmapped failures name themselves in the error.
enum class FileOperation { OpenForOutput, OpenForAppend, OpenForInput, GetContents, OpenBinary };

// "OpenForOutput", "GetContents function", ...
std::wstring_view SourceOf(FileOperation operation);

// 53, 70 or 58 for the system errors that stand for them; 0 for any other.
std::int32_t MapSystemError(std::uint32_t systemError);

// The error an operation raises for a system error: the mapped number with
// its usual text, or kErrorUnmappedFileError with the operation's source and
// "<operation> error <system error>" as description.
base::RuntimeError FileError(std::uint32_t systemError, FileOperation operation);

// An error with its usual text ("Path/File access error" for 75, ...).
base::RuntimeError LayerError(std::int32_t number, std::wstring_view source);

}  // namespace fileio
