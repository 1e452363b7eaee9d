// A file moved on the same drive keeps the security it had where it lay.
// The files of a one-file package are unpacked into the temporary folder of
// the user who started it, who owns them and may change them; moved from
// there into a shared folder by a setup running as an administrator, they
// would stay changeable by that user, who could then alter a program other
// accounts run.  A moved file is therefore given what a copy gets: the
// permissions its new folder hands down, and this process's owner.
#pragma once

#include <string>

namespace engine {

// False when Windows refused (the file keeps the security it came with).
bool TakeFolderSecurity(const std::wstring& path);

}  // namespace engine
