// What the user chose on the wizard's screens.  The definition's settings
// stay as the author wrote them; a choice is kept beside them and the
// installation reads both.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

struct Choices {
    // The file-type associations, by their place in the definition, that
    // the user unticked on the settings screen.
    std::vector<bool> associationsOff;

    bool AssociationOff(std::size_t index) const {
        return index < associationsOff.size() && associationsOff[index];
    }
};

}  // namespace engine
