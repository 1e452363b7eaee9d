// What the computer has, asked of Windows directly: the user's decimal
// separator, the data-execution-prevention policy, the processors, memory,
// disk and display.  Every query answers "unknown" instead of failing; the
// requirement checks and the log's header both read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

enum class SizeKind { Disk, Memory };

// A byte count as a number and a unit letter: B below 1 K, K below 1 M, M
// below 1 G, else G (1 K = 1024 bytes).  The number is cut, not rounded, to
// two decimals written with the given separator; memory in B, K or M is cut
// to a whole number.  12.3G, 512M, 0B.
std::wstring SizeText(std::uint64_t bytes, SizeKind kind, std::wstring_view decimalSeparator);

// The user's decimal separator; "." when the locale does not say.
std::wstring DecimalSeparator();

struct ProcessorFacts {
    int count = 0;  // 0: the processors could not be read
    std::uint32_t firstMegahertz = 0;
    std::uint32_t totalMegahertz = 0;
};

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

}  // namespace machine
