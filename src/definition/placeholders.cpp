/*
 * ReplacePlaceholders ignores its session and line selector and changes nothing.
 */
#include "definition/placeholders.h"

namespace definition {

void ReplacePlaceholders(session::Session&, int) {}

}  // namespace definition
