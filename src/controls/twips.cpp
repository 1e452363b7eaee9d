#include "controls/twips.h"

namespace controls {

namespace {

int ScaleRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace

int TwipsToPixels(int twips, int dpi) { return ScaleRounded(twips, dpi, 1440); }

int PixelsToTwips(int pixels, int dpi) { return ScaleRounded(pixels, 1440, dpi); }

PixelRect ToPixels(const TwipsRect& rect, int dpiX, int dpiY) {
    // Edges are converted, not sizes, so neighbouring controls never gain or
    // lose a pixel between them through rounding.
    const int left = TwipsToPixels(rect.left, dpiX);
    const int top = TwipsToPixels(rect.top, dpiY);
    const int right = TwipsToPixels(rect.left + rect.width, dpiX);
    const int bottom = TwipsToPixels(rect.top + rect.height, dpiY);
    return {left, top, right - left, bottom - top};
}

}  // namespace controls
