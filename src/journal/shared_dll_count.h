// Reference counts of shared libraries under HKLM\...\SharedDLLs: one more
// for every installation that uses the file, one less for every removal;
// the file itself goes only when the count is gone.
#pragma once

#include <string>

namespace journal {

// The next count for mode 0 (one more) or -1 (one less); -1 means the value
// is removed.  A file that was there without a count counts as used twice.
long NextSharedDllCount(long oldCount, bool valueExisted, int mode, bool fileExisted);

enum class CountResult { Failed, Written, Removed };
// Counts the library in the given view (mode 0 or -1, as above).  Counting
// down a library that has no count removes nothing and reports Removed.
CountResult CountSharedDll(const std::wstring& path, bool is64, int mode, bool fileExisted, long* countLeft = nullptr);

}  // namespace journal
