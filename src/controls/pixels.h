// A decoded picture as plain pixels, and the bilinear re-sampling that
// enlarges the wizard's left picture for the large layouts.  No Win32 here.
#pragma once

#include <cstdint>
#include <vector>

namespace controls {

// 32-bit pixels, rows from the top, each 0xAARRGGBB with the colour
// channels pre-multiplied by alpha (what AlphaBlend expects).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;
    bool empty() const { return width <= 0 || height <= 0; }
};

// For target pixel (column j, row i) the source position is
// x = j * (w - 1) / targetWidth, y = i * (h - 1) / targetHeight; each channel
// is the bilinear blend of the four neighbours, rounded to a byte.  Target
// pixels whose neighbours would fall outside the source are white.
Pixels ResampleBilinear(const Pixels& source, int targetWidth, int targetHeight);

}  // namespace controls
