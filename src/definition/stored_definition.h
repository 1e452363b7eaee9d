// The stored form of the setup definition: a 12-character UTF-16 marker and
// then every byte of the text file combined with a one-byte mask.  It only
// keeps the package's settings from showing up in a text viewer; it is not
// protection.  A plain file (no marker) is read as it is.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace definition {

inline constexpr wchar_t kStoredMarker[] = L"KVXSETSTORE1";
inline constexpr unsigned char kStoredMask = 0xA7;

// Long definitions let the user interface handle its pending events while
// they are unscrambled, at a bounded rate (every this many bytes).
inline constexpr std::size_t kPumpEveryBytes = 64 * 1024;

// The text file's bytes for a stored or plain byte array.
std::string DecByteArrayBinary(std::string_view bytes,
                               const std::function<void()>& pumpEvents = {});

// The stored form of a text file's bytes (the package tool writes it).
std::string EncByteArrayBinary(std::string_view textBytes);

}  // namespace definition
