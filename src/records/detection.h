#pragma once

#include "session/session.h"

namespace records {

// Finds an installed version of the product (FoundProduct, FoundFolder).
// Detection comes with the installed-program records; until then nothing is
// found and both fields stay empty.
void DetectInstalledVersion(session::Session& s);

}  // namespace records
