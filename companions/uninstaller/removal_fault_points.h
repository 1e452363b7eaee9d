// Places where a removal can be made to stop at once, so that a test build
// shows that a removal killed anywhere is completed by running it again.
// The shipped uninstaller links the definition that does nothing
// (removal_fault_points.cpp); only the test build links one that stops.
#pragma once

namespace uninstaller {

enum class RemovalFaultPoint {
    AfterChange,    // number: the changes undone so far, from 1
    RecordDeleted,  // the uninstall definition file is gone, the entry not yet
    // A patch's removal line is out of its program's record, the entry's
    // digest not yet stored.
    PatchLineReplaced,
};

void CheckRemovalFaultPoint(RemovalFaultPoint where, int number);

}  // namespace uninstaller
