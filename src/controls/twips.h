// Positions and sizes of the forms are designed in twips (1/1440 inch) and
// turned into pixels with the screen's real resolution, so a form keeps its
// proportions on a high-DPI screen instead of shrinking or clipping.
#pragma once

namespace controls {

struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Rounds to the nearest pixel; negative values round away from zero like
// positive ones, so a move by -n twips is the mirror of a move by +n.
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);
PixelRect ToPixels(const TwipsRect& rect, int dpiX, int dpiY);

// The forms were designed around a thin fixed frame with a caption; what
// Windows draws today may be thicker.  The client area keeps the designed
// inside size: the designed outer size less this classic frame.
inline constexpr int kClassicFrameWidthTwips = 90;
inline constexpr int kClassicFrameHeightTwips = 435;

}  // namespace controls
