/*
 * Moves and paints the stepped progress bars. The themed bar only advances and stops short of its
 * maximum. The classic bar keeps its state in ClassicBarState and sweeps back and forth. Painting
 * turns the state into a percentage, which sets both the filled width and the centred text.
 */
#include "controls/progress_bar.h"

#include <string>

namespace controls {

// Example with 0..100 and step 30: 30, 60, 90, then 100 (clamped, step becomes -30), then 70, 40,
// 10, then 0 (clamped, step becomes 30).
void StepClassicBar(ClassicBarState& bar) {
    bar.value += bar.step;
    if (bar.value >= bar.maximum) {
        bar.value = bar.maximum;
        if (bar.step > 0) bar.step = -bar.step;
    } else if (bar.value <= bar.minimum) {
        bar.value = bar.minimum;
        if (bar.step < 0) bar.step = -bar.step;
    }
}

// A step that would pass the maximum is not taken at all: 95 with step 10 and maximum 100 stays
// 95.
int StepThemedBar(int value, int maximum, int step) { return value + step <= maximum ? value + step : value; }

int BarPercent(int value, int minimum, int maximum) {
    // An empty or inverted range shows 0% instead of dividing by zero.
    if (maximum <= minimum) return 0;
    // Integer division truncates: 2 of 0..3 gives 66.
    return (value - minimum) * 100 / (maximum - minimum);
}

void PaintClassicBar(HDC dc, const RECT& rect, const ClassicBarState& bar, HFONT font) {
    ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
    RECT frame = rect;
    ::DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const int percent = BarPercent(bar.value, bar.minimum, bar.maximum);
    RECT filled = frame;
    // The frame is already shrunk inside the sunken edge by BF_ADJUST, so the fill never covers
    // the edge.
    filled.right = frame.left + (frame.right - frame.left) * percent / 100;
    ::FillRect(dc, &filled, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    const std::wstring text = std::to_wstring(percent) + L"%";
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    // The text is drawn twice, clipped to each part, so it stays readable
    // over the bar and over the empty face.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, filled.left, filled.top, filled.right, filled.bottom);
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::DrawTextW(dc, text.c_str(), -1, &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::RestoreDC(dc, saved);
    ::ExcludeClipRect(dc, filled.left, filled.top, filled.right, filled.bottom);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, text.c_str(), -1, &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
}

}  // namespace controls
