// How measured sizes (memory, free disk space) are judged against the
// package's requirement texts ("512M", "2G").  The measured side is the
// size text the log shows (number, unit letter B, K, M or G, cut to two
// decimals); both sides may write their decimals with "." or the user's
// separator.  Pure: no Windows call.
#pragma once

#include <string>
#include <string_view>

namespace prerequisites {

// Memory modules come in common sizes, and Windows reports a little less
// than is fitted (the video memory it keeps aside): 510M becomes 512M,
// 7.99G becomes 8G.  Other totals, and totals above 256G, stay as measured.
std::wstring SnapMemoryText(std::wstring_view totalText, std::wstring_view separator);

// The total memory (already snapped) satisfies the requirement; equal
// amounts pass.  A total that cannot be judged (0B, negative, below 1M)
// passes, a requirement without a unit letter fails.
bool MemoryMeetsRequirement(std::wstring_view totalText, std::wstring_view requirement,
                            std::wstring_view separator);

// The free space satisfies the requirement; equal amounts fail (the
// installation itself takes room beyond its files), and less than 1M free
// fails whatever is asked.
bool DiskMeetsRequirement(std::wstring_view freeText, std::wstring_view requirement,
                          std::wstring_view separator);

// Processor speed: the required megahertz of "2400M" or "2.4G" (gigahertz
// count as 1000 megahertz); 0 when the text holds no number.
double RequiredMegahertz(std::wstring_view requirement);
// The requirement as messages show it: "2.4 Ghz", "800 Mhz".
std::wstring RequiredSpeedText(std::wstring_view requirement);

}  // namespace prerequisites
