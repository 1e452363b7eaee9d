// The system's multi-byte conversion, for the ANSI code page (0) and every
// code page the layer does not encode itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/code_pages.h"

namespace fileio {

// Empty text when the bytes are empty or the code page is not installed.
std::wstring SystemBytesToText(ByteView bytes, std::int32_t codePage);

// Nothing when the system cannot convert to this code page.
std::optional<Bytes> SystemTextToBytes(std::wstring_view text, std::int32_t codePage);

}  // namespace fileio
