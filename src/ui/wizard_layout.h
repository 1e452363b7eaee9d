// The wizard's layout decisions, apart from its window: the layout scale,
// the language allowance of the text buttons, where the shortcut check
// boxes go, how the folder label is shortened and how titles break.
#pragma once

#include <string>
#include <string_view>

namespace ui {

struct ScaleInput {
    int configured = 1;  // HIRESOLUTIONSCALE:
    int osMajor = 6;
    int screenWidth = 1024;
    int screenHeight = 768;
    bool scopeShown = false;  // the shortcut scope is not empty
    bool programsVisible = false, startMenuVisible = false, desktopVisible = true;
};

struct ScaleDecision {
    int scale = 0;                // 0 compact; 2 or 3 large
    bool boldOptions = true;      // agree/disagree in bold
    bool hideProgramsBox = false; // no room for all three shortcut boxes
};

ScaleDecision SettleLayoutScale(const ScaleInput& input);

// Extra width in twips of the text buttons for the language.
int UiLangChange(std::wstring_view languageName, int scale);

struct CheckBoxTops {
    int scope = 0;                              // chkAllUsers / chkCurrentUser
    int programs = 0, startMenu = 0, desktop = 0;  // 0 when hidden
};

// scope: "ALL", "USER" or empty.
CheckBoxTops PlaceCheckBoxes(int scale, bool english, std::wstring_view scope, bool programs, bool startMenu,
                             bool desktop);

// The number of characters the folder label shows.
int FolderLabelLimit(int fontMode, int scale);
// One shortening pass: components of the path are cut and end in "...".
std::wstring ShortenFolderLabel(std::wstring_view text, int limit);

// "%1 License Agreement" with the product name on a line of its own when
// the name is short.
std::wstring LicenceTitle(std::wstring_view pattern, std::wstring_view productName);
// The title of the additional-settings screen.
std::wstring SettingsTitle(std::wstring_view productName, std::wstring_view additionalSettings);
// Whether the welcome title is short enough for the larger font.
bool TitleIsShort(std::wstring_view title, int fontMode, int scale);

}  // namespace ui
