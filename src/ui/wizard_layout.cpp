/*
 * Pure layout choices for the wizard, made from plain numbers and strings rather than from the
 * window. The scale from SettleLayoutScale is meant to feed the other functions: the text buttons'
 * language allowance, the check box tops, the folder label's character limit and the title length
 * test. None of them keeps state between calls.
 */
#include "ui/wizard_layout.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace ui {

// A configured 4 becomes 3 with plain options, and 1 means choose by screen: 0, then 2 from 1024
// wide, then 3 on large screens. Large means over 1400 wide before OS major 6, or over 1920 wide
// or 1080 high after it. For example, configured 1 on OS 10 at 1920x1200 gives 3 through the
// height test.
ScaleDecision SettleLayoutScale(const ScaleInput& in) {
    ScaleDecision d;
    int scale = in.configured;
    if (scale == 4) {
        scale = 3;
        d.boldOptions = false;
    }
    if (scale == 1) {
        scale = 0;
        if (in.screenWidth >= 1024) scale = 2;
        if (in.osMajor < 6 ? in.screenWidth > 1400 : (in.screenWidth > 1920 || in.screenHeight > 1080)) {
            scale = 3;
            d.boldOptions = true;
        }
    }
    if (in.screenWidth < 1024) scale = 0;
    // A width under 1024 has already forced 0, so all three shortcut boxes plus the scope fit only
    // by going to 2 (for example at 800 wide). At 775 or less the programs box is hidden instead.
    if (scale == 0 && in.scopeShown && in.programsVisible && in.startMenuVisible && in.desktopVisible) {
        if (in.screenWidth > 775) scale = 2;
        else d.hideProgramsBox = true;
    }
    d.scale = scale;
    return d;
}

// The large values apply only to scale 3, so scale 2 gets the same allowance as compact.
int UiLangChange(std::wstring_view languageName, int scale) {
    const std::wstring name = base::UpperCase(languageName);
    const bool large = scale == 3;
    int allowance;
    if (name == L"ENGLISH") allowance = 0;
    else if (name == L"FRENCH" || name == L"SPANISH") allowance = large ? 500 : 300;
    else if (name == L"GERMAN") allowance = large ? 400 : 200;
    else if (name == L"ITALIAN") allowance = large ? 500 : 400;
    else if (name == L"DUTCH" || name == L"PORTUGESE" || name == L"PORTUGUESE") allowance = large ? 500 : 300;
    else if (name == L"JAPANESE") allowance = large ? 800 : 600;
    else if (name == L"KOREAN") allowance = large ? 500 : 300;
    else if (name == L"CHINESE (TRADITIONAL)" || name == L"CHINESE (SIMPLIFIED)") allowance = large ? 500 : 400;
    else if (name == L"RUSSIAN") allowance = 400;
    else allowance = large ? 600 : 400;
    // English needs no allowance when compact, but gets 200 twips at scale 1 or more.
    if (scale >= 1 && allowance == 0) allowance = 200;
    return allowance;
}

// Shown boxes take the slots in order, so a hidden box leaves no gap. The scope row and every
// shown box then move by one shift that depends on how many are shown. For example, scale 0 with
// no scope and only the desktop box: desktop 3120 + 200 = 3320, scope 2880 + 200 = 3080.
CheckBoxTops PlaceCheckBoxes(int scale, bool english, std::wstring_view scope, bool programs, bool startMenu,
                             bool desktop) {
    CheckBoxTops tops;
    const bool large = scale >= 1;
    const bool tall = scale == 3 && !english;
    tops.scope = tall ? 3480 : (large ? 3280 : 2880);
    const int offset = scope.empty() ? 0 : (tall ? 580 : 240);
    const int slots[3] = {offset + (large ? 3520 : 3120), offset + (large ? 4000 : 3600),
                          offset + (large ? 4480 : 4080)};
    int n = 0;
    int* boxes[3] = {&tops.programs, &tops.startMenu, &tops.desktop};
    const bool shown[3] = {programs, startMenu, desktop};
    for (int i = 0; i < 3; ++i)
        if (shown[i]) *boxes[i] = slots[n++];
    int shift;
    if (!large) shift = n == 0 ? 360 : (n <= 2 ? 200 : -140);
    else shift = n == 0 ? 360 : (n == 1 ? 200 : 0);
    if (scale == 2) shift += 300;
    tops.scope += shift;
    for (int i = 0; i < 3; ++i)
        if (shown[i]) *boxes[i] += shift;
    return tops;
}

// Scale 3 falls back to the smaller limit in font mode 0, but not in the other modes.
int FolderLabelLimit(int fontMode, int scale) {
    if (fontMode == 0) return scale == 2 ? 56 : 52;
    return scale >= 2 ? 48 : 44;
}

// Each chosen component loses up to 26, 16 or 6 characters but gains "...". So with 60 characters
// and a limit of 52, a 35-character component loses 8 and becomes 30, leaving 57. The result can
// still exceed the limit.
std::wstring ShortenFolderLabel(std::wstring_view text, int limit) {
    if (static_cast<int>(text.size()) <= limit) return std::wstring(text);
    int excess = static_cast<int>(text.size()) - limit;
    std::vector<std::wstring> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = text.find(L'\\', start);
        parts.emplace_back(text.substr(start, slash == std::wstring_view::npos ? std::wstring_view::npos : slash - start));
        if (slash == std::wstring_view::npos) break;
        start = slash + 1;
    }
    // The first component over 30 characters, then the first other one over
    // 20, then the first over 10 that is neither.
    std::wstring chosen[3];
    const std::size_t minimum[3] = {30, 20, 10};
    for (int k = 0; k < 3; ++k) {
        for (const auto& part : parts) {
            const bool taken = (k > 0 && part == chosen[0]) || (k > 1 && part == chosen[1]);
            if (part.size() > minimum[k] && !taken) {
                chosen[k] = part;
                break;
            }
        }
    }
    std::wstring result(text);
    const int cut[3] = {26, 16, 6};
    for (int k = 0; k < 3 && excess > 0; ++k) {
        if (chosen[k].empty()) continue;
        const int remove = std::min(excess, cut[k]);
        excess = excess > cut[k] ? excess - cut[k] : 0;
        const std::wstring find = L"\\" + chosen[k];
        const std::size_t at = result.find(find);
        if (at == std::wstring::npos) continue;
        const std::wstring shortened =
            chosen[k].substr(0, chosen[k].size() - static_cast<std::size_t>(remove)) + L"...";
        result = result.substr(0, at) + L"\\" + shortened + result.substr(at + find.size());
    }
    return result;
}

// A name of 25 characters or less goes on its own line. For example, "%1 License Agreement" with
// "Tool" becomes "Tool\r\nLicense Agreement". Longer names are only substituted in place.
std::wstring LicenceTitle(std::wstring_view pattern, std::wstring_view productName) {
    const std::wstring name(productName);
    std::wstring text(pattern);
    if (productName.size() <= 25) {
        if (text.starts_with(L"%1 ")) text = name + L"\r\n" + text.substr(3);
        else if (text.starts_with(L"%1")) text = name + L"\r\n" + text.substr(2);
        else if (text.ends_with(L"%1")) text = text.substr(0, text.size() - 2) + L"\r\n" + name;
    }
    base::ReplaceAllNoCase(text, L"%1", name);
    return text;
}

std::wstring SettingsTitle(std::wstring_view productName, std::wstring_view additionalSettings) {
    return std::wstring(productName) + (productName.size() > 25 ? L" " : L"\r\n") + std::wstring(additionalSettings);
}

// The longer limit of 64 holds only for font mode 0 at scale 1 or more.
bool TitleIsShort(std::wstring_view title, int fontMode, int scale) {
    const std::size_t limit = fontMode == 0 && scale >= 1 ? 64 : 52;
    return title.size() <= limit;
}

}  // namespace ui
