// The two progress bars of the forms: the themed one is the system's
// progress control; the classic one is drawn here (bar in the highlight
// colour on the button face, with its percentage in the middle) for systems
// without visual styles.
#pragma once

#include <windows.h>

namespace controls {

struct ClassicBarState {
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    int step = 5;
};

// One step of the classic bar: the value moves by the step; at the maximum
// the step turns negative and at the minimum positive again, so the bar
// sweeps back and forth when more steps come than fit.
void StepClassicBar(ClassicBarState& bar);
// One step of the themed bar: +step while that does not pass the maximum.
int StepThemedBar(int value, int maximum, int step);
// The percentage a bar shows ("45%" for 45 of 0..100).
int BarPercent(int value, int minimum, int maximum);

void PaintClassicBar(HDC dc, const RECT& rect, const ClassicBarState& bar, HFONT font);

}  // namespace controls
