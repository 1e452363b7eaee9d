// Listing the files of a pattern item: its folders (recursively when asked)
// and the files in each that match one of its patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::size_t kMaxListedFolders = 40000;
inline constexpr std::size_t kMaxListedFiles = 100000;

// "*.txt;*.ini" -> {"*.txt", "*.ini"}; blanks around each are dropped.
std::vector<std::wstring> SplitPatterns(std::wstring_view patterns);
// Whether the patterns take every file ("*.*" or "*").
bool MatchesEveryFile(const std::vector<std::wstring>& patterns);

// A file of a listing, with the size the listing gave (the copy then needs
// not ask for it again).
struct ListedFile {
    std::wstring name;
    std::int64_t size = -1;
};

// A folder of a recursive listing; its files are kept when asked for, so
// that a pattern taking every file needs no second look at the folder.
// They are kept packed, the names one after another: a tree of a hundred
// thousand files is held whole until its folders are worked through.
struct ListedFolder {
    std::wstring path;
    std::wstring keptNames;  // each name ended by a NUL
    std::vector<std::int64_t> keptSizes;
    bool filesKept = false;

    // The kept files, handed over once.
    std::vector<ListedFile> TakeFiles();
};

// The folder itself and every folder below it, parents before children, at
// most `limit`; nothing when the folder does not exist.
std::vector<ListedFolder> ListFoldersRecursively(const std::wstring& folder, std::size_t limit, bool keepFiles);

// The files directly in the folder matching any pattern, each once, in the
// order found.
std::vector<ListedFile> MatchingFiles(const std::wstring& folder, const std::vector<std::wstring>& patterns);

}  // namespace engine
