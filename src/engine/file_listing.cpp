#include "engine/file_listing.h"

#include <windows.h>

#include <unordered_set>

#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"

namespace engine {

std::vector<std::wstring> SplitPatterns(std::wstring_view patterns) {
    std::vector<std::wstring> result;
    std::size_t begin = 0;
    while (begin <= patterns.size()) {
        std::size_t end = patterns.find(L';', begin);
        if (end == std::wstring_view::npos) end = patterns.size();
        const std::wstring one = base::TrimmedCopy(patterns.substr(begin, end - begin));
        if (!one.empty()) result.push_back(one);
        begin = end + 1;
    }
    return result;
}

std::vector<std::wstring> ListFoldersRecursively(const std::wstring& folder, std::size_t limit) {
    std::vector<std::wstring> folders;
    if (!base::FolderExists(folder)) return folders;
    folders.push_back(folder);
    for (std::size_t i = 0; i < folders.size() && folders.size() < limit; ++i) {
        WIN32_FIND_DATAW data;
        base::FindHandle find(::FindFirstFileW(base::JoinPath(folders[i], L"*").c_str(), &data));
        if (!find) continue;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            // A link to a folder is not followed: it could lead back up.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && folders.size() < limit)
                folders.push_back(base::JoinPath(folders[i], name));
        } while (::FindNextFileW(find.get(), &data));
    }
    return folders;
}

std::vector<std::wstring> MatchingFiles(const std::wstring& folder, const std::vector<std::wstring>& patterns) {
    std::vector<std::wstring> names;
    std::unordered_set<std::wstring> seen;
    for (const std::wstring& pattern : patterns) {
        WIN32_FIND_DATAW data;
        base::FindHandle find(::FindFirstFileW(base::JoinPath(folder, pattern).c_str(), &data));
        if (!find) continue;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (seen.insert(base::UpperCase(data.cFileName)).second) names.emplace_back(data.cFileName);
        } while (::FindNextFileW(find.get(), &data));
    }
    return names;
}

}  // namespace engine
