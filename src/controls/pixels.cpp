/*
 * Re-samples a decoded picture to a new size by blending, for each target pixel, the four source
 * pixels around its position, one byte channel at a time. The target starts opaque white, and
 * every target pixel whose neighbours would fall outside the source keeps that white. A zero or
 * negative target size gives an empty picture.
 */
#include "controls/pixels.h"

#include <cmath>

namespace controls {

namespace {

// Shifts 0, 8, 16 and 24 pick out blue, green, red and alpha of 0xAARRGGBB.
std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

}  // namespace

Pixels ResampleBilinear(const Pixels& source, int targetWidth, int targetHeight) {
    Pixels target;
    if (targetWidth <= 0 || targetHeight <= 0) return target;
    target.width = targetWidth;
    target.height = targetHeight;
    // Opaque white is the value every skipped pixel keeps, and the whole result when the source is
    // empty.
    target.data.assign(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight), 0xFFFFFFFFu);
    if (source.empty()) return target;
    // Example: a source 3 wide drawn 4 wide gives stepX 0.5, so x is 0, 0.5, 1, 1.5 and x0 is 0,
    // 0, 1, 1, all within reach of a right-hand neighbour. A source 1 wide gives stepX 0, and
    // every column is skipped and stays white.
    const double stepX = static_cast<double>(source.width - 1) / targetWidth;
    const double stepY = static_cast<double>(source.height - 1) / targetHeight;
    for (int i = 0; i < targetHeight; ++i) {
        const double y = i * stepY;
        const int y0 = static_cast<int>(std::floor(y));
        // Row y0 + 1 must exist as well, so a source one row high leaves every target row white.
        if (y0 < 0 || y0 > source.height - 2) continue;
        const double dy = y - y0;
        for (int j = 0; j < targetWidth; ++j) {
            const double x = j * stepX;
            const int x0 = static_cast<int>(std::floor(x));
            if (x0 < 0 || x0 > source.width - 2) continue;
            const double dx = x - x0;
            const auto at = [&](int col, int row) {
                return source.data[static_cast<std::size_t>(row) * static_cast<std::size_t>(source.width) +
                                   static_cast<std::size_t>(col)];
            };
            const std::uint32_t p00 = at(x0, y0), p01 = at(x0, y0 + 1), p10 = at(x0 + 1, y0),
                                p11 = at(x0 + 1, y0 + 1);
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                const double value = Channel(p00, shift) * (1 - dx) * (1 - dy) + Channel(p01, shift) * (1 - dx) * dy +
                                     Channel(p10, shift) * dx * (1 - dy) + Channel(p11, shift) * dx * dy;
                const auto byte = static_cast<std::uint32_t>(std::lround(value));
                // Clamped to a byte so a rounding overshoot cannot spill into the next channel.
                out |= (byte > 255 ? 255u : byte) << shift;
            }
            target.data[static_cast<std::size_t>(i) * static_cast<std::size_t>(targetWidth) +
                        static_cast<std::size_t>(j)] = out;
        }
    }
    return target;
}

}  // namespace controls
