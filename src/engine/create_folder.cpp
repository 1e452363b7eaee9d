#include "engine/create_folder.h"

#include "base/text.h"

namespace engine {

std::vector<std::wstring> FolderPrefixes(std::wstring_view path) {
    const std::wstring folder = base::WithoutTrailingBackslash(path);
    std::vector<std::wstring> prefixes;
    for (std::size_t at = folder.find(L'\\'); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        if (at > 0 && folder[at - 1] != L'\\') prefixes.push_back(folder.substr(0, at));
    if (!folder.empty()) prefixes.push_back(folder);
    return prefixes;
}

namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Record(session::Session& s, const std::wstring& folder) {
    if (s.CreatedFolders.size() >= kMaxCreatedFolders)
        throw base::RuntimeError(static_cast<std::int32_t>(0x80040202), L"CreateFolder function",
                                 L"Error: Too many folders encountered. KVX Setup can only handle creating up to "
                                 L"30,000 folders.");
    if (s.CreatedFolders.size() == s.CreatedFolders.capacity()) s.CreatedFolders.reserve(s.CreatedFolders.size() + 3000);
    s.CreatedFolders.push_back(folder);
}

}  // namespace

bool CreateFolder(session::Session& s, const std::wstring& path, const definition::FileItem* item, int mode,
                  bool noRecord, bool setAttributes, DWORD attributes) {
    const std::vector<std::wstring> prefixes = FolderPrefixes(path);
    std::size_t first = prefixes.size();
    while (first > 0 && !IsFolder(prefixes[first - 1])) --first;
    const bool goOn = mode == 1 || item == nullptr || item->ErrorMode <= 0;
    for (std::size_t i = first; i < prefixes.size(); ++i) {
        if (!::CreateDirectoryW(prefixes[i].c_str(), nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_ALREADY_EXISTS) continue;
            if (goOn) continue;
            s.CreateFolderError = base::Win32Error(L"CreateDirectoryW", error, prefixes[i]);
            return false;
        }
        // A new folder is a plain folder already; only other attributes need
        // the call, which costs as much as making the folder.
        if (setAttributes && (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) != 0)
            ::SetFileAttributesW(prefixes[i].c_str(), attributes);
        if (!noRecord) Record(s, prefixes[i]);
    }
    return true;
}

}  // namespace engine
