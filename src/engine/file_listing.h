// Listing the files of a pattern item: its folders (recursively when asked)
// and the files in each that match one of its patterns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::size_t kMaxListedFolders = 40000;
inline constexpr std::size_t kMaxListedFiles = 100000;

// "*.txt;*.ini" -> {"*.txt", "*.ini"}; blanks around each are dropped.
std::vector<std::wstring> SplitPatterns(std::wstring_view patterns);
// The folder itself and every folder below it, parents before children, at
// most `limit`; nothing when the folder does not exist.
std::vector<std::wstring> ListFoldersRecursively(const std::wstring& folder, std::size_t limit);
// Names of the files directly in the folder matching any pattern, each once,
// in the order found.
std::vector<std::wstring> MatchingFiles(const std::wstring& folder, const std::vector<std::wstring>& patterns);

}  // namespace engine
