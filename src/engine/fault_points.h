// Places where the installation can be made to fail on purpose, so that a
// test build shows a failure at any of them leaves the computer as it was.
// The shipped program links the definition that does nothing
// (fault_points.cpp); only the test build links one that fails.
#pragma once

namespace engine {

enum class FaultPoint {
    AfterPhase,     // number: the driver's step, 1 to 34
    AfterFileItem,  // number: the file item, from 1
    // number: a point of an upgrade's carrying of the user's files and
    // removal of the old version, 1 to 9 (upgrade_old_version.cpp,
    // upgrade_carry.cpp), and of its edits of the old records, 10 and 11
    // (upgrade_in_place.cpp)
    Upgrade,
};

void CheckFaultPoint(FaultPoint where, int number);

}  // namespace engine
