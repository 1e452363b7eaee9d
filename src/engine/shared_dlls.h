// Reference counts of shared libraries under HKLM\...\SharedDLLs: one more
// for every installation that uses the file, one less for every removal;
// the file itself goes only when the count is gone.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// mode 0 counts an installation (+2 for a file that was there without a
// count), mode -1 takes one away.  Returns 0 failure, 1 written, 2 removed.
int UpdateSharedDllCount(RunState& s, const std::wstring& path, int bitness, int mode, bool existed);

}  // namespace engine
