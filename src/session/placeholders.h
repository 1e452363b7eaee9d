// The placeholders of the setup definition replaced with what the running
// system has (stage 1, before the second settings pass).
#pragma once

#include "definition/placeholder_grammar.h"
#include "session/session.h"

namespace session {

// Stage 1 over the definition lines (0) or the upgrade-file lines (1).  The
// definition lines are the user's the installation is for; the upgrade-file
// lines, when that user is not the process's own, are the process's own
// account's, so that an upgrade also finds the data the old version kept in
// that profile.  Sets NeedsAdminFolders (from the definition lines) and may
// create DesignatedTempFolder.  An error ends the run with exit code 4.
void ReplacePlaceholders(Session& s, int lines);
// The same with the values taken from `values` instead of the running system.
void ReplacePlaceholders(Session& s, int lines, definition::PlaceholderValues& values);

}  // namespace session
