/*
 * Creates a folder together with every missing folder above it. FolderPrefixes lists the path's
 * folders from the outermost one down. CreateFolder makes only those below the deepest one that
 * already exists, and journals each folder before making it. When a folder cannot be made, it
 * tries that folder once more as the logged-on user, and ends that impersonation before returning.
 */
#include "engine/create_folder.h"

#include <optional>

#include "base/text.h"
#include "engine/impersonation.h"

namespace engine {

// A backslash at the start or right after another one cuts no prefix, so a leading "\\" gives no
// empty prefix. For example, "C:\A\B\" loses its trailing backslash and gives "C:", "C:\A" and
// "C:\A\B". An empty path gives no prefixes.
std::vector<std::wstring> FolderPrefixes(std::wstring_view path) {
    const std::wstring folder = base::WithoutTrailingBackslash(path);
    std::vector<std::wstring> prefixes;
    for (std::size_t at = folder.find(L'\\'); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        if (at > 0 && folder[at - 1] != L'\\') prefixes.push_back(folder.substr(0, at));
    if (!folder.empty()) prefixes.push_back(folder);
    return prefixes;
}

namespace {

// False for a path that is missing, cannot be read, or is a file.
bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// At kMaxCreatedFolders it throws before anything is recorded; otherwise the count is raised
// together with the record.
journal::Journal::Id Record(RunState& s, const std::wstring& folder) {
    if (s.run.filesDone.createdFolders >= static_cast<int>(kMaxCreatedFolders))
        throw base::RuntimeError(static_cast<std::int32_t>(0x80040202), L"CreateFolder function",
                                 L"Error: Too many folders encountered. KVX Setup can only handle creating up to "
                                 L"30,000 folders.");
    ++s.run.filesDone.createdFolders;
    return s.journal.Record({journal::ChangeKind::FolderCreated, folder});
}

}  // namespace

bool CreateFolder(RunState& s, const std::wstring& path, const definition::FileItem* item, int mode,
                  bool noRecord, bool setAttributes, DWORD attributes) {
    const std::vector<std::wstring> prefixes = FolderPrefixes(path);
    // After the loop, `first` indexes the prefix just below the deepest one that is already a
    // folder, or equals the size when the whole path exists.
    std::size_t first = prefixes.size();
    while (first > 0 && !IsFolder(prefixes[first - 1])) --first;
    // When true, a folder that cannot be made is skipped and the loop goes on; otherwise the
    // failure is kept for the caller and false is returned.
    const bool goOn = mode == 1 || item == nullptr || item->ErrorMode <= 0;
    // An administrator installing for a standard user may be refused a
    // folder only that user may make: the folder is tried again as the user.
    bool impersonatingHere = false;
    for (std::size_t i = first; i < prefixes.size(); ++i) {
        // Recorded before it is made: a run that ends in between still
        // leaves the folder in its journal.
        const auto record = noRecord ? std::optional<journal::Journal::Id>() : Record(s, prefixes[i]);
        if (!::CreateDirectoryW(prefixes[i].c_str(), nullptr)) {
            const DWORD error = ::GetLastError();
            // The record is taken back on every failure, including a folder that appeared in the
            // meantime.
            if (record) {
                s.journal.Retract(*record);
                --s.run.filesDone.createdFolders;
            }
            if (error == ERROR_ALREADY_EXISTS) continue;
            const base::RuntimeError failure = base::Win32Error(L"CreateDirectoryW", error, prefixes[i]);
            // The test on s.Impersonating allows only one retry as the user.
            if (s.ImpersonateUser && !s.Impersonating) {
                s.log.WriteEvent(L" - CreateFolder error occurred (Error #" +
                                              std::to_wstring(failure.number()) +
                                              L"), but since this is an Impersonation install (non-Admin running "
                                              L"as Admin), we'll try to repeat what caused the error - but this "
                                              L"time execute it as the non-admin");
                s.log.WriteEvent(L" - Starting Impersonation");
                engine::StartImpersonation(s);
                impersonatingHere = s.Impersonating;
                if (impersonatingHere) {
                    // The loop's increment then brings `i` back to the same index.
                    --i;  // the same folder again
                    continue;
                }
            }
            if (impersonatingHere) {
                impersonatingHere = false;
                s.log.WriteEvent(L" - Ending Impersonation (an error still occurred)");
                engine::EndImpersonation(s);
            }
            if (goOn) continue;
            s.run.filesDone.createFolderError = failure;
            return false;
        }
        // A new folder is a plain folder already; only other attributes need
        // the call, which costs as much as making the folder.
        if (setAttributes && (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) != 0)
            ::SetFileAttributesW(prefixes[i].c_str(), attributes);
    }
    // An impersonation started for an earlier folder stays on for the later ones and ends only
    // here.
    if (impersonatingHere) {
        s.log.WriteEvent(L" - Ending Impersonation");
        engine::EndImpersonation(s);
    }
    return true;
}

}  // namespace engine
