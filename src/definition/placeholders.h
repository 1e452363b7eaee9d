#pragma once

#include "session/session.h"

namespace definition {

// Stage 1 of the placeholder replacement over the definition lines (0) or
// the upgrade-file lines (1).  The placeholders come with the install items;
// until then the lines keep their placeholders as written.
void ReplacePlaceholders(session::Session& s, int lines);

}  // namespace definition
