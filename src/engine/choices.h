// What the user chose on the wizard's screens.  The definition's settings
// stay as the author wrote them; a choice is kept beside them and the
// installation reads both.  Unattended runs keep DefaultChoices.
#pragma once

#include <cstddef>
#include <vector>

#include "definition/program_settings.h"

namespace engine {

// One of the shortcut boxes: whether the person was shown it, and whether
// it was left ticked.
struct ShortcutBox {
    bool shown = false;
    bool ticked = true;
};

struct Choices {
    // The file-type associations, by their place in the definition, that
    // the user unticked on the settings screen.
    std::vector<bool> associationsOff;
    ShortcutBox desktop, startMenu, programs;
    // The hidden key that keeps the log (and shows it at exit).
    bool keepLog = false;

    bool AssociationOff(std::size_t index) const {
        return index < associationsOff.size() && associationsOff[index];
    }
};

// The choices of a run that nobody watches: the boxes as the definition
// sets them.
inline Choices DefaultChoices(const definition::ProgramSettings& settings) {
    Choices choices;
    choices.desktop = {settings.DesktopCheckVisible, settings.DesktopCheckValue};
    choices.startMenu = {settings.StartMenuCheckVisible, settings.StartMenuCheckValue};
    choices.programs = {settings.ProgramsCheckVisible, settings.ProgramsCheckValue};
    return choices;
}

}  // namespace engine
