/*
 * Lists the files that pattern items copy. SplitPatterns turns a semicolon list into patterns, and
 * MatchingFiles reads one folder for them. ListFoldersRecursively walks a tree breadth-first and
 * can keep each folder's file names and sizes, so the folder need not be read twice. TakeFiles
 * hands those kept files out once and frees them.
 */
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
    // The <= lets the piece after the last semicolon be read. Blank pieces are dropped, so "*.dll;
    // ;*.exe;" gives "*.dll" and "*.exe", and empty text gives none.
    while (begin <= patterns.size()) {
        std::size_t end = patterns.find(L';', begin);
        if (end == std::wstring_view::npos) end = patterns.size();
        const std::wstring one = base::TrimmedCopy(patterns.substr(begin, end - begin));
        if (!one.empty()) result.push_back(one);
        begin = end + 1;
    }
    return result;
}

bool MatchesEveryFile(const std::vector<std::wstring>& patterns) {
    for (const std::wstring& pattern : patterns)
        if (pattern == L"*.*" || pattern == L"*") return true;
    return false;
}

namespace {

std::int64_t SizeOf(const WIN32_FIND_DATAW& data) {
    // Joins the two 32-bit halves of the size: high 1 and low 0 give 4294967296.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

std::vector<ListedFolder> ListFoldersRecursively(const std::wstring& folder, std::size_t limit, bool keepFiles) {
    std::vector<ListedFolder> folders;
    if (!base::FolderExists(folder)) return folders;
    folders.push_back({folder, {}, {}, false});
    // Keeping files, every listed folder is read (also once the folder limit
    // is reached) until the file limit; a folder whose files were not kept
    // is listed again when they are wanted.
    std::size_t keptFiles = 0;
    // The vector is both result and queue: folders appended while reading are read later in this
    // same loop, giving a breadth-first walk.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // Past the file limit the remaining folders keep no files, and once the folder limit is
        // also reached the walk stops.
        if (keepFiles && keptFiles > kMaxListedFiles) keepFiles = false;
        if (folders.size() >= limit && !keepFiles) break;
        WIN32_FIND_DATAW data;
        base::FindHandle find(::FindFirstFileW(base::JoinPath(folders[i].path, L"*").c_str(), &data));
        if (!find) continue;
        std::wstring names;
        std::vector<std::int64_t> sizes;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (keepFiles) {
                    // Names are packed into one text, each followed by its NUL, alongside a sizes
                    // vector in the same order.
                    names.append(name.c_str(), name.size() + 1);  // with its NUL
                    sizes.push_back(SizeOf(data));
                }
                continue;
            }
            // A link to a folder is not followed: it could lead back up.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && folders.size() < limit)
                folders.push_back({base::JoinPath(folders[i].path, name), {}, {}, false});
        } while (::FindNextFileW(find.get(), &data));
        if (keepFiles) {
            keptFiles += sizes.size();
            // Copied rather than moved: the copies take no more room than
            // the files need.
            folders[i].keptNames = names;
            folders[i].keptSizes = sizes;
            folders[i].filesKept = true;
        }
    }
    return folders;
}

std::vector<ListedFile> ListedFolder::TakeFiles() {
    std::vector<ListedFile> files;
    const wchar_t* name = keptNames.c_str();
    for (const std::int64_t size : keptSizes) {
        files.push_back({name, size});
        // Each name is read up to its NUL, and the pointer moves past it. "a.txt\0b\0" with sizes
        // 10 and 20 gives a.txt of 10 bytes and b of 20.
        name += files.back().name.size() + 1;
    }
    // Swapping with empty containers frees their memory, not just their contents.
    std::wstring().swap(keptNames);
    std::vector<std::int64_t>().swap(keptSizes);
    return files;
}

std::vector<ListedFile> MatchingFiles(const std::wstring& folder, const std::vector<std::wstring>& patterns) {
    std::vector<ListedFile> files;
    std::unordered_set<std::wstring> seen;
    for (const std::wstring& pattern : patterns) {
        WIN32_FIND_DATAW data;
        base::FindHandle find(::FindFirstFileW(base::JoinPath(folder, pattern).c_str(), &data));
        if (!find) continue;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // A name matched by several patterns is listed once, compared without case: with
            // "*.txt;A.*", a file a.txt appears one time.
            if (seen.insert(base::UpperCase(data.cFileName)).second)
                files.push_back({data.cFileName, SizeOf(data)});
        } while (::FindNextFileW(find.get(), &data));
    }
    return files;
}

}  // namespace engine
