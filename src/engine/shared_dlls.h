// Reference counts of shared libraries under HKLM\...\SharedDLLs: one more
// for every installation that uses the file, one less for every removal;
// the file itself goes only when the count is gone.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace engine {

// mode 0 counts an installation (+2 for a file that was there without a
// count), mode -1 takes one away.  Returns 0 failure, 1 written, 2 removed.
int UpdateSharedDllCount(session::Session& s, const std::wstring& path, int bitness, int mode, bool existed);

// The next count for mode 0 / -1; nothing (-1) means the value is removed.
long NextSharedDllCount(long oldCount, bool valueExisted, int mode, bool fileExisted);

// A line of UninstallFiles split into the path and the library marks.
struct UninstallLine {
    std::wstring path;
    bool library = false;  // carried "<64BIT>" or "<32BIT>"
    bool is64 = false;
    bool registered = false;  // "<YESREG>"
};
UninstallLine ParseUninstallLine(std::wstring_view line);

}  // namespace engine
