// The free-space check made when the installation starts, on the drive of
// the chosen folder (HD: of the definition).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "session/session.h"

namespace ui {

// Bytes of a requirement such as "50M" or "1.5G" (B, K, M or G); nothing
// when the text holds no number.
std::optional<std::uint64_t> RequiredBytes(std::wstring_view requirement);
// A byte count as the messages show it: "512K", "1.25G" (cut, not rounded,
// to two decimals; whole bytes below 1K).
std::wstring ByteCountText(std::uint64_t bytes);

// True when the installation must not start; the message was shown (or,
// in passive and silent runs, the run has ended with exit code 14).
bool DiskSpaceStopsInstall(session::Session& s, const std::wstring& folder);

}  // namespace ui
