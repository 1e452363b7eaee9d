/*
 * DetectInstalledVersion has an empty body: it reads and changes nothing in the session.
 */
#include "records/detection.h"

namespace records {

void DetectInstalledVersion(session::Session&) {}

}  // namespace records
