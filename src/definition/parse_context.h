// What the settings parser needs from the running session.
#pragma once

#include "definition/conditional_blocks.h"  // OsListMatch

#include <functional>
#include <string>
#include <string_view>

namespace definition {

struct ParseContext {
    // The argument text; switches are found in it by case-insensitive
    // substring test ("/PASSIVE", "/SILENT", "/UO", ...).
    std::wstring commandLine;

    // The operating-system list test of the "IFCONDITION:" blocks.
    OsListMatch osMatches;

    // The running system's version, for resolving GUITYPE "AUTO" in pass 1.
    int osMajor = 0;
    int osMinor = 0;

    // SetupFolder, the base of "WIZARDLEFTIMAGE:" and "WIZARDSMALLIMAGE:".
    std::wstring setupFolder;

    // The package supports upgrades but no installed version was found:
    // lines naming "<UPGRADEFOLDER>" are blanked.
    bool noUpgradeFolder = false;

    // The animation helper could not be prepared: "SHOWANIMATION:" is not read.
    bool animationUnavailable = false;

    // The language named by "/LANGFORCE:"; replaces "USELANGUAGE:" when set.
    std::wstring langForce;

    // The warning about a package without an uninstaller is shown in English
    // text when the language is English, else as language string 35.
    bool languageIsEnglish = true;
    std::wstring languageString35;

    // Shows a message and lets parsing continue (the uninstall-support
    // warning).  The caller owns the splash timer around it.
    std::function<void(std::wstring_view message)> showWarning;

    // A number in [0, 1) for the "<RANDOM>" web page; the default draws from
    // a generator seeded from the clock.
    std::function<double()> randomUnit;
};

}  // namespace definition
