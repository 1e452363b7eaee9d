// Making a folder with every missing parent, remembering each folder made
// so that the uninstaller (and a rollback) can remove exactly those.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "definition/install_items.h"
#include "engine/run_state.h"

namespace engine {

inline constexpr std::size_t kMaxCreatedFolders = 30000;

// The path cut at every backslash: "C:\a\b" gives "C:", "C:\a", "C:\a\b".
std::vector<std::wstring> FolderPrefixes(std::wstring_view path);

// mode 1, or an item whose ErrorMode is 0 or less (or no item), goes on
// past a folder that cannot be made; otherwise the error is kept in the
// run's createFolderError and false is returned.  Records the folders made
// in the journal unless noRecord; the 30,001st raises an error.
bool CreateFolder(RunState& s, const std::wstring& path, const definition::FileItem* item, int mode,
                  bool noRecord, bool setAttributes, DWORD attributes);

}  // namespace engine
