// The shipped program: no place ever fails on purpose.
#include "engine/fault_points.h"

namespace engine {

void CheckFaultPoint(FaultPoint, int) {}

}  // namespace engine
