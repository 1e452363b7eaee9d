#include "machine/shell_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "base/text.h"

namespace machine {

std::wstring SpecialFolder(int csidl) {
    wchar_t buffer[MAX_PATH];
    // S_FALSE means the folder is known but does not exist: no path either.
    if (::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return {};
    return base::WithoutTrailingBackslash(buffer);
}

}  // namespace machine
