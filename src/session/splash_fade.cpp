/*
 * Fade ticks and the label's size, both free of the window.
 */
#include "session/splash_fade.h"

#include <algorithm>

namespace session {

bool FadeStep(SplashColour& c) {
    // Zero channels start at 231, 228 and 215; tick 1 gives 216, 218, 217, red stops at 96 after
    // tick 9, green at 158 after tick 7, and blue reaches 237 on tick 11, ending the fade.
    if (c.red == 0) c.red = 231;
    if (c.green == 0) c.green = 228;
    if (c.blue == 0) c.blue = 215;
    if (c.red > 110) c.red -= 15;
    if (c.green >= 160) c.green -= 10;
    if (c.blue > 214 && c.red < 238) c.blue += 2;
    return c.red <= 110 && c.green < 160 && c.blue > 236;
}

int SplashLabelFontSize(std::wstring_view caption) {
    std::size_t lineBreak = caption.find(L'\n');
    std::wstring_view first = caption.substr(0, lineBreak);
    std::wstring_view second =
        lineBreak == std::wstring_view::npos ? std::wstring_view{} : caption.substr(lineBreak + 1);
    if (!first.empty() && first.back() == L'\r') first.remove_suffix(1);
    const std::size_t longest = std::max(first.size(), second.size());
    // A 30-character longest line gives 18.
    if (longest < 24) return 24;
    if (longest > 31) return 16;
    if (longest > 27) return 18;
    return 20;
}

}  // namespace session
