// The shipped uninstaller: no removal ever stops on purpose.
#include "removal_fault_points.h"

namespace uninstaller {

void CheckRemovalFaultPoint(RemovalFaultPoint, int) {}

}  // namespace uninstaller
