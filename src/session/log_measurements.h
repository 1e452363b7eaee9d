// What the log header asks Windows directly: the time, the run-time
// library's version, the computer's processors, memory, disk and display,
// and the files the diagnostic run looks for.  Every query answers
// "unknown" instead of failing.
#pragma once

#include <string>
#include <string_view>

#include "session/log_header_lines.h"

namespace session {

// The user's decimal separator; "." when the locale does not say.
std::wstring DecimalSeparator();

// File version of the C run-time library this process uses; empty when it
// cannot be read.
std::wstring RuntimeLibraryVersion();

// The system's data-execution-prevention policy (0 to 3); -1 where Windows
// cannot tell (before Windows XP SP3 / Vista SP1).
int SystemDepPolicy();

// Processors as the registry describes them (value "~MHz" of each key under
// Hardware\Description\System\CentralProcessor, until a key cannot be read).
ProcessorFacts MeasureProcessors();

struct SizeTexts {
    std::wstring total, free;  // empty when they cannot be read
};
// Total and free space of the drive with this letter.
SizeTexts MeasureDisk(std::wstring_view driveLetter);
// Total and free physical memory.
SizeTexts MeasureMemory();

// Screen size in pixels and colour depth in bits (-1 when below 2 or
// unknown).
void MeasureDisplay(int& width, int& height, int& bitDepth);

FileFacts DescribeFile(const std::wstring& path, bool longPathSupport);

}  // namespace session
