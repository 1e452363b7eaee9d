// What the log header asks Windows directly beside the computer's own
// measurements: the run-time library's version and the files the diagnostic
// run looks for.  Every query answers "unknown" instead of failing.
#pragma once

#include <string>

#include "engine/log_header_lines.h"

namespace engine {

// File version of the C run-time library this process uses; empty when it
// cannot be read.
std::wstring RuntimeLibraryVersion();

FileFacts DescribeFile(const std::wstring& path, bool longPathSupport);

}  // namespace engine
