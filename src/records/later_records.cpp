/*
 * Gives the records call an empty body that leaves the session unchanged.
 */
#include "records/later_records.h"

namespace records {

void AddPatchUninstallToTarget(session::Session&) {}

}  // namespace records
