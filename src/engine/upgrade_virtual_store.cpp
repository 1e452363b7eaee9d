/*
 * Maps an upgrade item's source inside the old program folder to the user's VirtualStore copy. It
 * swaps the Program Files prefix for each VirtualStore root in turn and keeps the first one that
 * exists.
 */
#include "engine/upgrade_virtual_store.h"

#include "base/file_system.h"
#include "base/text.h"
#include "engine/upgrade_items.h"

namespace engine {

namespace {

constexpr std::wstring_view kRecursive = L"<RECURSIVE>";

}  // namespace

std::optional<std::wstring> VirtualStoreSource(const std::wstring& source, const VirtualStorePlaces& places) {
    const std::wstring oldFolder = base::WithoutTrailingBackslash(places.oldFolder);
    const std::wstring programFiles = base::WithoutTrailingBackslash(places.programFiles);
    if (oldFolder.empty() || programFiles.empty()) return std::nullopt;
    // The old folder must lie strictly below Program Files; Program Files itself is refused.
    if (!base::IsPathInside(oldFolder, programFiles) || base::EqualsNoCase(oldFolder, programFiles)) return std::nullopt;
    std::wstring path = source;
    const bool recursive = base::EndsWithNoCase(path, kRecursive);
    // The "<RECURSIVE>" mark is removed for the path checks and added back to the result.
    if (recursive) path.resize(path.size() - kRecursive.size());
    if (!base::IsPathInside(path, oldFolder) || base::EqualsNoCase(path, oldFolder)) return std::nullopt;
    // Example: programFiles "C:\Program Files" and source "C:\Program Files\App\data.ini" give
    // below "\App\data.ini". The root "...\VirtualStore\Program Files" then yields
    // "...\VirtualStore\Program Files\App\data.ini".
    const std::wstring below = path.substr(programFiles.size());
    for (const std::wstring& root : places.roots) {
        const std::wstring copy = base::WithoutTrailingBackslash(root) + below;
        // A pattern path is tested by its folder, since the pattern itself names no single file.
        if (places.exists(IsPatternPath(copy) ? FolderOfPath(copy) : copy))
            return recursive ? copy + std::wstring(kRecursive) : copy;
    }
    return std::nullopt;
}

std::vector<std::wstring> VirtualStoreRoots(const std::wstring& localAppData) {
    std::vector<std::wstring> roots;
    if (localAppData.empty()) return roots;
    for (const wchar_t* name : {L"Program Files", L"Program Files (x86)"}) {
        const std::wstring root = base::WithoutTrailingBackslash(localAppData) + L"\\VirtualStore\\" + name;
        if (base::FolderExists(root)) roots.push_back(root);
    }
    return roots;
}

}  // namespace engine
