// Taking back an installation that failed or was cancelled: its journal
// undone from the last change to the first, so new files, folders, registry
// values, fonts, shortcuts and the Add/Remove Programs entry go, and
// replaced files come back from their backups.
#pragma once

#include "engine/run_state.h"

namespace engine {

// Every error is ignored: the rollback goes on with the next change, and it
// never deletes a backup that it could not put back.  The journal is empty
// afterwards, so a second call does nothing.
void RollBackInstallation(RunState& s);

// Only the journal's changes, undone and forgotten; the run's temporary
// helpers stay for the next attempt.
void TakeBackJournal(RunState& s);

}  // namespace engine
