// Files that were there before this run and that the run changes in place
// (the record of the program a patch patches, the program's
// installed-patches record), and the record digests beside them: each
// change is in the journal before it is made, so that a rollback, also the
// next start's of a killed run, puts the old version back byte for byte.
#pragma once

#include <string>

#include "journal/journal.h"
#include "records/record_digest.h"

namespace engine {

// A copy of the file waits aside in the temporary folder until the run is
// complete (the run's end removes it); from then on a rollback puts it
// back in place of whatever the run made of the file.  Raises
// base::RuntimeError when the copy cannot be made: the file must not be
// changed then.
void KeepOriginalForRollback(journal::Journal& run, const std::wstring& tempFolder, const std::wstring& path);

// The entry's record digest as it is now (or its absence), for a rollback
// to write back before the run stores a new one.
void KeepRecordDigestForRollback(journal::Journal& run, const records::RecordEntry& entry);
// The undo line that does so.
std::wstring RecordDigestUndoLine(const records::RecordEntry& entry);

}  // namespace engine
