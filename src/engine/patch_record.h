// The installed-patches record "kvxpatch.dat" in the program folder: one
// line per applied patch, its name, "/*\" and its version text
// (records/installed_patches.h).
#pragma once

#include <string>
#include <vector>

#include "records/installed_patches.h"
#include "engine/run_state.h"

namespace engine {

using records::PatchNameRecorded;

// The record's lines in the program folder; none when it has no record.
// Raises base::RuntimeError when it cannot be read.
std::vector<std::wstring> ReadPatchRecord(RunState& s, const std::wstring& folder);

// A run that will make the program's first "kvxpatch.dat" notes it in the
// journal before its records are written.  A program's installation lists
// it among its files; a patch's rollback takes it away, while its removal
// takes only its own line out (the uninstaller), so that the program's
// other patches stay recorded.
void ListNewPatchRecord(RunState& s);

// The patches this version contains: SETINSTALLEDPATCH:'s names, then those
// an upgrade found recorded by the old version (SETINSTALLEDPATCHIFEXIST:).
std::vector<std::wstring> IncludedPatchNames(const RunState& s);

// The driver's step: a patch records itself; every included patch not yet
// recorded is added.
void WritePatchRecords(RunState& s);

}  // namespace engine
