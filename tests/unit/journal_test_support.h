// Reading back what a step recorded in the session's journal.
#pragma once

#include <string>
#include <vector>

#include "journal/journal.h"

namespace journal_test {

// The paths of one kind of change (the undo lines for registry changes) that
// the uninstall definition file lists, in the order they were recorded.
inline std::vector<std::wstring> Listed(const journal::Journal& j, journal::ChangeKind kind) {
    std::vector<std::wstring> out;
    for (const journal::Change& change : j.Changes())
        if (change.kind == kind && !change.rollbackOnly)
            out.push_back(kind == journal::ChangeKind::RegistryUndo ? change.data : change.path);
    return out;
}

}  // namespace journal_test
