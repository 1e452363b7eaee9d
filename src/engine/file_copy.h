// The one copy every installing step uses: a large file may be moved instead
// of copied (a package unpacked to the temporary folder then needs no second
// copy of its payload), a failed system copy is tried once more by plain
// reading and writing, and the result can be verified by its size.
#pragma once

#include <cstdint>
#include <string>

#include "base/errors.h"
#include "engine/run_state.h"

namespace engine {

// The error a verify mismatch raises.
inline constexpr std::int32_t kCopyNotVerified = static_cast<std::int32_t>(0x80040201);
// Raised when the source of a copy does not exist (the payload is missing).
inline constexpr std::int32_t kFileNotFound = 53;

// The drive ran out of space.  No later file would fit either, so the
// installation ends, and is taken back, whatever the item's error mode.
inline constexpr std::int32_t kDiskFull = 61;
base::RuntimeError DiskFullError(const std::wstring& target);
bool IsDiskFull(DWORD error);

// attributes < 0 leaves the attributes alone.  moveThreshold: 0 copy, 1 move
// every file, otherwise move files larger than this many bytes.  Returns
// whether the file was put in place; raises kCopyNotVerified when verify is
// asked for and the sizes differ, kFileNotFound when the source is missing,
// kDiskFull when the target's drive is full (no part of the target is
// left behind).
// sourceSize: the source's size when the caller's listing just gave it, else
// -1 and it is read here.
// While it copies, the session's front end keeps answering (a large file is
// copied off this thread); a counted copy (an installed file) also reports
// its bytes as work done.  Never a safe point for a cancel.
enum class CopyCounting { Uncounted, Counted };
bool BestFileCopy(RunState& s, const std::wstring& source, const std::wstring& target,
                  bool verify, bool clearAttributes, int attributes, std::int64_t moveThreshold,
                  std::int64_t sourceSize = -1, CopyCounting counting = CopyCounting::Uncounted);

// The size of a file, or -1 when it cannot be read.
std::int64_t FileSize(const std::wstring& path);

}  // namespace engine
