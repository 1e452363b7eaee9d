// The welcome splash's timing logic, kept apart from its window so the
// fading steps and the label's font choice can be checked directly.
#pragma once

#include <string_view>

namespace session {

struct SplashColour {
    int red = 0, green = 0, blue = 0;
};

// One 100 ms tick of the fade; returns true when the fade has finished and
// the hold timer must take over.
bool FadeStep(SplashColour& colour);

// Font size of the splash label: 24 (the designed size) when both lines of
// the caption are shorter than 24 characters, else 16, 18 or 20 by the
// longest line.
int SplashLabelFontSize(std::wstring_view caption);

}  // namespace session
